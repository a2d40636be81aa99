#!/usr/bin/env bash
# make_run_test.sh SOURCE: `make run` on a fresh copy of the project's
# tracked files builds the program and nothing of the tests or benchmarks
# before it starts it (here it is not started: RUN_WITH=true). Prints how
# long it took.
set -u
source=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh" # pass, fail, finish
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What a clone of the working tree would hold: the files git keeps, and
# those it does not ignore.
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' file; do [ -f "$file" ] && printf '%s\0' "$file"; done |
     xargs -0 cp --parents -t "$work") ||
    { fail "the sources could not be copied"; finish; }
start=$(date +%s)
if make -C "$work" run RUN_WITH=true > "$work/make.log" 2>&1; then
    pass "make run builds and would start the program ($(( $(date +%s) - start )) s)"
else
    tail -n 20 "$work/make.log"
    fail "make run failed"
fi
[ -x "$work/build/vorlund" ] && pass "the program is built" || fail "no program"
built=$(find "$work/build" -type f -perm -u+x \( -name 'vorlund-*-tests' -o -name 'vorlund-gui-bench' \
             -o -name 'make-bench-tree' -o -name faultfs -o -name xclose \) | sed "s|$work/||")
[ -z "$built" ] && pass "no test or benchmark program is built" || fail "also built: $built"
finish
