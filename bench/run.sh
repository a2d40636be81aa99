#!/usr/bin/env bash
# bench/run.sh BUILD_DIR: the benchmarks. Prints medians of several runs and
# ratios against peers measured in the same run.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
runs=${BENCH_RUNS:-5}
data=${VORLUND_BENCH_DIR:-/var/tmp/vorlund-bench}
tree=$data/tree-80k-300k

. "$here/lib.sh"

mkdir -p "$data"
make_once "$tree" "the benchmark tree (80,000 folders, 300,000 files)" "$tree" 80000 300000 102400

# seconds COMMAND...: wall time of one run, output discarded.
seconds() {
    local start=$EPOCHREALTIME
    "$@" > /dev/null
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.3f", b - a}'
}
# report NAME RUNS...: the median of the runs, and the runs.
report() {
    local name=$1
    shift
    printf '%-26s median %7.3f s   runs: %s\n' "$name" "$(median "$@")" "$*"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
drop_caches() { sync && echo 3 > /proc/sys/vm/drop_caches; }

expected=$(cat "$tree.total")
ours=$("$build/vorlund-total" "$tree")
wx=$("$build/bench/wx-total" "$tree")
echo "tree total: $expected bytes (generator), vorlund-total $ours, wxDir::GetTotalSize $wx"
[ "$ours" = "$expected" ] || { echo "vorlund-total disagrees with the generator" >&2; exit 1; }

echo
echo "== Warm cache: $runs runs each, interleaved =="
v=(); d=(); w=(); o=()
for _ in $(seq 1 "$runs"); do
    v+=("$(seconds "$build/vorlund-total" "$tree")")
    d+=("$(seconds du -sb "$tree")")
    w+=("$(seconds "$build/bench/wx-total" "$tree")")
    o+=("$(seconds "$build/vorlund-total" --threads 1 "$tree")")
done
mv_=$(median "${v[@]}"); md=$(median "${d[@]}"); mw=$(median "${w[@]}"); mo=$(median "${o[@]}")
report "vorlund-total" "${v[@]}"
report "vorlund-total, one thread" "${o[@]}"
report "du -sb" "${d[@]}"
report "wxDir::GetTotalSize" "${w[@]}"
echo "vorlund-total / du -sb:            $(ratio "$mv_" "$md")  (target <= 0.5)"
echo "one thread / du -sb:               $(ratio "$mo" "$md")  (the cost per entry, apart from the threads)"
echo "wxDir::GetTotalSize / vorlund-total: $(ratio "$mw" "$mv_")  (target >= 8)"

echo
echo "== Cold cache: caches dropped before every run =="
if ! drop_caches 2>/dev/null; then
    echo "skipped: dropping the page cache is refused here (needs root)"
else
    v=(); d=(); f=()
    for _ in $(seq 1 "$runs"); do
        drop_caches; v+=("$(seconds "$build/vorlund-total" "$tree")")
        drop_caches; d+=("$(seconds du -sb "$tree")")
        drop_caches; f+=("$(seconds "$build/bench/read-folders" "$tree")")
    done
    mv_=$(median "${v[@]}"); md=$(median "${d[@]}"); mf=$(median "${f[@]}")
    report "vorlund-total" "${v[@]}"
    report "du -sb" "${d[@]}"
    report "read-folders" "${f[@]}"
    echo "vorlund-total / du -sb:            $(ratio "$mv_" "$md")  (target <= 0.2)"
    # read-folders reads each folder once with the walk's threads and sizes
    # no file: no exact total can take less, so it bounds the ratio above.
    echo "read-folders / du -sb:             $(ratio "$mf" "$md")  (the floor: every folder read, no file sized)"
    echo "vorlund-total / read-folders:      $(ratio "$mv_" "$mf")  (what sizing the files adds)"
    # Where a cold walk's time goes: the kernel's CPU time reading the
    # metadata, which two cores can share at best.
    drop_caches; ours=$( { /usr/bin/time -f '%e %U %S' "$build/vorlund-total" "$tree" > /dev/null; } 2>&1 | tail -n 1)
    drop_caches; theirs=$( { /usr/bin/time -f '%e %U %S' du -sb "$tree" > /dev/null; } 2>&1 | tail -n 1)
    drop_caches; floor=$( { /usr/bin/time -f '%e %U %S' "$build/bench/read-folders" "$tree" > /dev/null; } 2>&1 | tail -n 1)
    read -r e u k <<< "$ours"; echo "one more run, vorlund-total: $e s elapsed, $u s user, $k s kernel CPU"
    read -r e u k <<< "$theirs"; echo "one more run, du -sb:        $e s elapsed, $u s user, $k s kernel CPU"
    read -r e u k <<< "$floor"; echo "one more run, read-folders:  $e s elapsed, $u s user, $k s kernel CPU"
fi

flat=$data/flat-2k-100k-names
make_once "$flat" "the flat folder (100,000 files, 2,000 subfolders)" --flat "$flat" 2001 100000 102400

million=$data/million-20-1m-names
make_once "$million" "the folder of a million files (1,000,000 files, 20 subfolders)" --flat "$million" 21 1000000 4096
[ "$("$build/vorlund-total" "$million")" = "$(cat "$million.total")" ] ||
    { echo "vorlund-total disagrees with the generator on $million" >&2; exit 1; }

echo
echo "== A folder of a million files, warm cache: $runs runs each, interleaved =="
v=(); c=(); d=()
for _ in $(seq 1 "$runs"); do
    read -r e u k <<< "$( { /usr/bin/time -f '%e %U %S' "$build/vorlund-total" "$million" > /dev/null; } 2>&1 | tail -n 1)"
    v+=("$e")
    c+=("$(awk -v u="$u" -v k="$k" 'BEGIN {printf "%.3f", (u + k) / 2}')")
    d+=("$(seconds du -sb "$million")")
done
mv_=$(median "${v[@]}"); mc=$(median "${c[@]}"); md=$(median "${d[@]}")
report "vorlund-total" "${v[@]}"
report "its CPU seconds / 2" "${c[@]}"
report "du -sb" "${d[@]}"
echo "vorlund-total / (CPU seconds / 2):  $(ratio "$mv_" "$mc")  (target <= 1.25: both cores at work)"
echo "vorlund-total / du -sb:             $(ratio "$mv_" "$md")  (target <= 0.5)"

echo
echo "== Peak memory of vorlund-total =="
small=$tree/d1
for folder in "$small" "$flat" "$tree"; do
    files=$(find "$folder" -type f | wc -l)
    kb=$(/usr/bin/time -f %M "$build/vorlund-total" "$folder" 2>&1 >/dev/null | tail -n 1)
    printf '%8d files: %6d KB peak resident\n' "$files" "$kb"
done

echo
echo "== Peak memory of the window =="
empty=$data/empty
mkdir -p "$empty"
# The first program on a new display peaks some 50 MB higher than any after
# it, whatever it lists: one run first, not counted.
"$build/bench/vorlund-gui-bench" --memory "$empty" > /dev/null
read -r _ base <<< "$("$build/bench/vorlund-gui-bench" --memory "$empty")"
for folder in "$flat" "$million"; do
    read -r rows big <<< "$("$build/bench/vorlund-gui-bench" --memory "$folder")"
    printf 'an empty folder:                   %7d KB peak resident\n' "$base"
    printf 'Start on %7d rows:              %7d KB peak resident\n' "$rows" "$big"
    awk -v a="$base" -v b="$big" -v n="$rows" \
        'BEGIN {printf "per listed row above the empty window: %d bytes  (target <= 200)\n", (b - a) * 1024 / n}'
done
echo
echo "== Peak memory of the window over a Start on the benchmark tree and nine first visits =="
# Three levels down from each of its three largest subfolders, back up
# between; beyond the window on an empty folder, per folder of the tree,
# beside what the kept trees account for.
folders=$(find "$tree" -mindepth 1 -type d | wc -l)
"$build/bench/vorlund-gui-bench" --memory "$empty" > /dev/null # the display's first
read -r _ base <<< "$("$build/bench/vorlund-gui-bench" --memory "$empty")"
while read -r when kb kept keptFolders; do
    awk -v w="$when" -v a="$base" -v b="$kb" -v n="$folders" -v k="$kept" -v f="$keptFolders" \
        'BEGIN {printf "after %-7s %7d KB peak resident, %5.1f bytes a folder beyond the empty window (target <= %d); kept trees: %d folders, %d KB by their own account\n", w, b, (b - a) * 1024 / n, w == "start" ? 64 : 80, f, k / 1024}'
done < <("$build/bench/vorlund-gui-bench" --memory-visits "$tree")

echo
"$build/bench/vorlund-gui-bench" "$tree" "$data" "$runs"

camera=$data/camera-200k
make_once "$camera" "200,000 names of one width" --flat=camera "$camera" 2 200000 0
scripts=$data/scripts-200k
make_once "$scripts" "200,000 names in several scripts" --flat=scripts "$scripts" 2 200000 0
growing=$data/growing-20-1m
make_once "$growing" "a million names of every width again and again" --flat=growing "$growing" 21 1000000 0
echo
"$build/bench/vorlund-gui-bench" --shapes "$build/vorlund-total" "$data" "$runs"

# The same Starts as a user first meets them: the program just opened, its
# window mapped and painted, Start pressed once (a process of its own each
# time: nothing of an earlier Start is warm in it), beside vorlund-total
# run as a command. Each is timed from its start to its answer: the list
# painted whole, the total printed.
echo
echo "== The first Start of a program just opened, beside vorlund-total, $runs runs each, interleaved =="
for shape in camera-200k scripts-200k; do
    s=(); t=(); f=()
    for _ in $(seq 1 "$runs"); do
        out=$("$build/bench/vorlund-gui-bench" --start "$data/$shape")
        s+=("$(awk '/^seconds/ {print $2}' <<< "$out")")
        f+=("$(awk '/^minor page faults/ {print $NF}' <<< "$out")")
        t+=("$(seconds "$build/vorlund-total" "$data/$shape")")
    done
    echo "$shape:"
    report "  vorlund-total" "${t[@]}"
    report "  first Start" "${s[@]}"
    echo "  first Start / vorlund-total:      $(ratio "$(median "${s[@]}")" "$(median "${t[@]}")")  (target <= 1.2)"
    echo "  page faults during the first Start: $(median "${f[@]}") (median)"
done

echo
echo "== First visits after a Start on the benchmark tree, down its largest subfolders, $runs runs =="
# Targets: every row with a figure within 0.05 s warm and 0.2 s with the
# page cache dropped after the Start; the count's end no later than a visit
# that counts before it shows; the loop held at most 100 ms.
"$build/bench/vorlund-gui-bench" --kept "$tree"
"$build/bench/vorlund-gui-bench" --visits "$tree" "$runs"

echo
echo "== The window during a Start on the benchmark tree, the page cache dropped first =="
"$build/bench/vorlund-gui-bench" --live "$tree"

echo
echo "== A network share (faultfs: every request answered after a fixed delay), $runs runs each =="
"$here/share.sh" "$build" "$data" "$runs"
