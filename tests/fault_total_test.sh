#!/usr/bin/env bash
# fault_total_test.sh FAULTFS VORLUND_TOTAL: vorlund-total on a share that
# fails, served by faultfs: a table of faults at points of the walk. For
# each: the total of what could be read on standard output, du's kind of
# line for each place not read naming the error on standard error, status
# 1; an entry that vanished between its listing and its sizing is churn
# (status 0, nothing said); a share whose server never answers holds the
# command until the file system is ended from outside, and then it ends
# with what it could read. Skipped, saying why, where FUSE is not there.
set -u
faultfs=$1
program=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh" # pass, fail, finish
if [ ! -w /dev/fuse ]; then
    echo "skipped: no access to /dev/fuse"
    exit 77 # ctest reports it Skipped
fi
work=$(mktemp -d)
mnt=$work/mnt
fspid=
cleanup() {
    [ -n "$fspid" ] && kill "$fspid" 2>/dev/null && wait "$fspid" 2>/dev/null
    grep -q " $mnt " /proc/mounts && umount -l "$mnt" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

src=$work/src
mkdir -p "$src/a/sub" "$src/b" "$src/c" "$mnt"
truncate -s 1000 "$src/a/f1"
truncate -s 2000 "$src/a/f2"
truncate -s 300 "$src/a/sub/g"
truncate -s 50 "$src/b/h"
truncate -s 7 "$src/c/x"
truncate -s 4 "$src/top"
whole=3361

# mount RULE...: faultfs with these rules at $mnt.
mount_with() {
    local args=()
    for rule in "$@"; do args+=(--rule "$rule"); done
    "$faultfs" --release "$work/release" "${args[@]}" "$src" "$mnt" &
    fspid=$!
    wait_until 10 grep -q " $mnt " /proc/mounts
}
unmount() {
    kill "$fspid" 2>/dev/null
    wait "$fspid" 2>/dev/null
    fspid=
    grep -q " $mnt " /proc/mounts && umount -l "$mnt"
}

# case WHAT RULE TOTAL STATUS [EXPECTED STDERR LINE...]
case_() {
    local what=$1 rule=$2 total=$3 status=$4
    shift 4
    mount_with "$rule" || { fail "$what: faultfs did not mount"; return; }
    out=$("$program" "$mnt" 2> "$work/err")
    got=$?
    unmount
    local expected=""
    for line in "$@"; do expected+="vorlund-total: $line"$'\n'; done
    if [ "$out" = "$total" ] && [ "$got" -eq "$status" ] && [ "$(cat "$work/err")" = "${expected%$'\n'}" ]; then
        pass "$what: $out, status $got"
    else
        fail "$what: '$out' status $got, stderr: $(cat "$work/err")"
    fi
}

case_ "a folder that cannot be read" "readdir:/a:EIO" $((whole - 3300)) 1 \
    "cannot read directory '$mnt/a': Input/output error"
case_ "a folder that cannot be opened" "opendir:/b:ESTALE" $((whole - 50)) 1 \
    "cannot read directory '$mnt/b': Stale file handle"
case_ "a share that dropped, at a subfolder" "getattr:/a/sub:ENOTCONN" $((whole - 300)) 1 \
    "cannot read directory '$mnt/a/sub': Transport endpoint is not connected"
case_ "a file whose size fails" "getattr:/a/f2:EIO" $((whole - 2000)) 1 \
    "cannot access '$mnt/a/f2': Input/output error"
case_ "a file without permission" "getattr:/top:EACCES" $((whole - 4)) 1 \
    "cannot access '$mnt/top': Permission denied"
case_ "a file that vanished after its listing" "getattr:/a/f2:ENOENT" $((whole - 2000)) 0

# The share drops from its 10th request on: part is read, every place
# told names the error, status 1.
mount_with "any:*:ENOTCONN:10"
out=$("$program" "$mnt" 2> "$work/err")
got=$?
unmount
if [ "$got" -eq 1 ] && [ "$out" -lt "$whole" ] && [ -s "$work/err" ] &&
   ! grep -qv "Transport endpoint is not connected" "$work/err"; then
    pass "a share that drops mid-walk: $out of $whole, $(wc -l < "$work/err") places told, status 1"
else
    fail "a share that drops mid-walk: '$out' status $got, stderr: $(cat "$work/err")"
fi

# A server that never answers a listing: the command waits; ended from
# outside, the command ends with what it read and tells the rest.
mount_with "readdir:/a:hang"
"$program" "$mnt" > "$work/out" 2> "$work/err" &
total_pid=$!
sleep 1
if kill -0 "$total_pid" 2>/dev/null; then pass "a hung listing holds the command"
else fail "the command did not wait for the hung listing"; fi
touch "$work/release"
if wait_until 10 bash -c "! kill -0 $total_pid 2>/dev/null"; then
    wait "$total_pid"
    got=$?
    if [ "$got" -eq 1 ] && [ "$(cat "$work/out")" = $((whole - 3300)) ] &&
       grep -q "cannot read directory '$mnt/a'" "$work/err"; then
        pass "once the server answers, the rest is counted and the folder told"
    else
        fail "after the hung listing: '$(cat "$work/out")' status $got, $(cat "$work/err")"
    fi
else
    fail "the command did not end once the server answered"
fi
unmount
rm -f "$work/release"
finish
