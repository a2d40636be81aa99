#!/usr/bin/env bash
# vorlund_total_test.sh PROGRAM: the command-line total. On a tree of
# which part cannot be read (permissions apply, through unprivileged.sh, as
# root too): the total of what could be read goes to standard output, each
# place that could not be read to standard error in du's words with its
# path escaped, and the exit status is 1; a whole total exits 0 and says
# nothing more. Links count their own length, and a link given as the
# folder is totalled as its folder. Its command line: --help, and what it
# does not take.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh" # pass, fail, finish
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT

mkdir -p "$work/A/open" "$work/A/secret" "$work/A/bad
name"
truncate -s 1M "$work/A/open/f"
truncate -s 100M "$work/A/secret/big"
chmod 000 "$work/A/secret" "$work/A/bad
name"

# run FOLDER: sets out, err and status.
run() {
    out=$("$here/unprivileged.sh" "$program" "$1" 2> "$work/err")
    status=$?
    err=$(cat "$work/err")
}

run "$work/A"
expected_err="vorlund-total: cannot read directory '$work/A/bad\\nname': Permission denied
vorlund-total: cannot read directory '$work/A/secret': Permission denied"
if [ "$out" = 1048576 ]; then pass "the total of what could be read is printed"
else fail "stdout: $out"; fi
if [ "$err" = "$expected_err" ]; then pass "each unread folder is told, its path escaped"
else fail "stderr: $err"; fi
if [ "$status" -eq 1 ]; then pass "exit status 1 for an incomplete total"
else fail "exit status $status"; fi

run "$work/A/open"
if [ "$out" = 1048576 ] && [ -z "$err" ] && [ "$status" -eq 0 ]; then
    pass "a whole total: printed, nothing told, status 0"
else
    fail "whole total: '$out' '$err' $status"
fi

run "$work/A/secret"
if [ "$out" = 0 ] && [ "$status" -eq 1 ] &&
   [ "$err" = "vorlund-total: cannot read directory '$work/A/secret': Permission denied" ]; then
    pass "a folder that cannot be read itself: told, 0, status 1"
else
    fail "unreadable folder: '$out' '$err' $status"
fi

# Starting points that cannot be totalled say why, in du's words.
for case in "missing:No such file or directory" "A/open/f:Not a directory"; do
    path=$work/${case%%:*} why=${case#*:}
    run "$path"
    if [ -z "$out" ] && [ "$status" -eq 1 ] &&
       [ "$err" = "vorlund-total: cannot access '$path': $why" ]; then
        pass "${case%%:*}: '$why', no total, status 1"
    else
        fail "${case%%:*}: '$out' '$err' $status"
    fi
done

# Links: their own length, never their target's; a link given as the
# folder is the folder it names.
mkdir -p "$work/L/lib"
truncate -s 1000000 "$work/L/lib/libx.so.2.1.0"
ln -s libx.so.2.1.0 "$work/L/lib/libx.so.2"
ln -s libx.so.2 "$work/L/lib/libx.so"
ln -s lib "$work/L/tolib"
ln -s "$work/L/lib" "$work/tolib"
run "$work/L"
if [ "$out" = $((1000000 + 13 + 9 + 3)) ] && [ "$status" -eq 0 ]; then
    pass "links count their own length: $out"
else
    fail "links: '$out' '$err' $status"
fi
run "$work/tolib"
if [ "$out" = $((1000000 + 13 + 9)) ] && [ "$status" -eq 0 ]; then
    pass "a link given as the folder is totalled as its folder"
else
    fail "a link as the folder: '$out' '$err' $status"
fi

# The command line.
help=$("$program" --help 2> "$work/err"); status=$?
if [ "$status" -eq 0 ] && [[ "$help" == usage:\ vorlund-total* ]] && [ ! -s "$work/err" ]; then
    pass "--help: the usage on standard output, status 0"
else
    fail "--help: status $status, '$help'"
fi
for line in "--threads" "--threads x $work/L" "--threads 0 $work/L" "--bogus $work/L" \
            "$work/L $work/L" ""; do
    # shellcheck disable=SC2086 # the line is split into its words on purpose
    out=$("$program" $line 2> "$work/err"); status=$?
    if [ "$status" -eq 2 ] && [ -z "$out" ] && grep -q "^usage: vorlund-total" "$work/err"; then
        pass "'$line': the usage on standard error, status 2"
    else
        fail "'$line': status $status, out '$out', err '$(cat "$work/err")'"
    fi
done
out=$("$program" --threads 3 "$work/L"); status=$?
if [ "$out" = $((1000000 + 13 + 9 + 3)) ] && [ "$status" -eq 0 ]; then
    pass "--threads 3 FOLDER"
else
    fail "--threads 3: '$out' $status"
fi
finish
