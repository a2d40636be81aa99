#!/usr/bin/env bash
# setup_lock_test.sh: the set-up waits for a package manager that holds
# apt's and dpkg's locks, says so, and installs once they are let go. A
# small package that is missing (GNU hello) is installed for the test and
# removed after it. Skipped, saying why, unless run as root where hello is
# missing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
package=hello
if [ "$(id -u)" -ne 0 ]; then echo "Skipped: needs root, to install and remove $package"; exit 0; fi
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    echo "Skipped: $package is installed already"; exit 0
fi
work=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT

# Another package manager, as apt and dpkg see one: their locks held, for
# 12 seconds.
cat > "$work/hold.py" <<'PY'
import fcntl, os, sys, time
fds = []
for path in ("/var/lib/dpkg/lock-frontend", "/var/lib/dpkg/lock", "/var/lib/apt/lists/lock"):
    fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o640)
    fcntl.lockf(fd, fcntl.LOCK_EX)
    fds.append(fd)
print("held", flush=True)
time.sleep(12)
PY
/usr/bin/python3 "$work/hold.py" > "$work/held" &
holder=$!
for _ in $(seq 100); do grep -q held "$work/held" && break; sleep 0.1; done
grep -q held "$work/held" || { echo "FAIL the locks could not be taken for the test"; exit 1; }

started=$SECONDS
"$here/../scripts/setup.sh" "$package" > "$work/out" 2>&1
status=$?
took=$((SECONDS - started))
failures=0
check() { # check WHAT CONDITION...
    local what=$1; shift
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; sed 's/^/     /' "$work/out"; failures=$((failures + 1)); fi
}
check "the set-up succeeds once the locks are let go (status $status)" test "$status" -eq 0
check "it says it waits for the other package manager" grep -q 'waiting for it' "$work/out"
check "it waited for the locks ($took s)" test "$took" -ge 8
check "$package is installed" bash -c "dpkg-query -W -f='\${Status}' $package | grep -q 'install ok installed'"
apt-get remove -y -qq "$package" > /dev/null 2>&1
[ "$failures" -eq 0 ]
