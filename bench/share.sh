#!/usr/bin/env bash
# bench/share.sh BUILD_DIR DATA_DIR RUNS: the walk on a network share, as
# faultfs makes one of a local tree: every request answered after a fixed
# delay (1 ms, then 5 ms), as many in flight as the walk sends. For
# vorlund-total and for Start in the window: the time (median of RUNS), the
# requests the walk makes, and its floor: the larger of (requests x delay /
# the threads a walk keeps in flight on a share, from walk-tuning) and the
# same walk on the same file system with no delay, measured in the same run. du -sb, gdu and ncdu beside it at 1 ms, where installed.
set -u
. "$(dirname "$0")/lib.sh"
build=$(cd "$1" && pwd)
data=$2
runs=$3
faultfs=$build/tests/faultfs
if [ ! -x "$faultfs" ] || [ ! -w /dev/fuse ]; then
    echo "skipped: no faultfs built, or no access to /dev/fuse"
    exit 0
fi
tree=$data/share-2700-10k
make_once "$tree" "the share's tree (2,700 folders, 10,000 files)" "$tree" 2700 10000 102400
expected=$(cat "$tree.total")
mnt=$(mktemp -d)
count=$mnt.count
fspid=
cleanup() {
    [ -n "$fspid" ] && kill "$fspid" 2>/dev/null && wait "$fspid" 2>/dev/null
    grep -q " $mnt " /proc/mounts && umount -l "$mnt"
    rmdir "$mnt" 2>/dev/null
    rm -f "$count"
}
trap cleanup EXIT

mount_share() { # DELAY_US
    "$faultfs" --delay-us "$1" --count "$count" "$tree" "$mnt" &
    fspid=$!
    for _ in $(seq 100); do grep -q " $mnt " /proc/mounts && return 0; sleep 0.05; done
    return 1
}
unmount_share() {
    kill "$fspid"
    wait "$fspid" 2>/dev/null
    fspid=
}
# once DELAY_US COMMAND...: one run of COMMAND on a fresh mount; prints its
# seconds and the requests it made. A command that prints "seconds: S"
# (the window's benchmark, which times Start alone) is taken at its word.
once() {
    local delay=$1 out
    shift
    mount_share "$delay" || { echo "faultfs did not mount" >&2; return 1; }
    local start=$EPOCHREALTIME
    out=$("$@" 2>/dev/null)
    local end=$EPOCHREALTIME
    unmount_share
    local own
    own=$(echo "$out" | sed -n 's/^seconds: //p')
    awk -v a="$start" -v b="$end" -v own="$own" -v r="$(cat "$count")" \
        'BEGIN {printf "%.3f %d\n", (own != "" ? own : b - a), r}'
}
# series NAME DELAY_US COMMAND...: RUNS runs; sets `seconds` and `requests`
# (medians).
series() {
    local name=$1 delay=$2
    shift 2
    local s=() r=()
    for _ in $(seq 1 "$runs"); do
        read -r t n <<< "$(once "$delay" "$@")"
        s+=("$t")
        r+=("$n")
    done
    seconds=$(median "${s[@]}")
    requests=$(median "${r[@]}")
}

# The total must be right through the share.
mount_share 0 && got=$("$build/vorlund-total" "$mnt") && unmount_share
if [ "$got" != "$expected" ]; then
    echo "vorlund-total through faultfs: $got, the generator: $expected" >&2
    exit 1
fi

# How many requests a walk keeps in flight on a share: the walks' own table.
width=$("$build/bench/walk-tuning" | awk '$1 == "remote" {print $2}')

for what in total start; do
    if [ "$what" = total ]; then
        command=("$build/vorlund-total" "$mnt")
        label="vorlund-total"
    else
        command=("$build/bench/vorlund-gui-bench" --start "$mnt")
        label="Start in the window"
    fi
    series "$label" 0 "${command[@]}"
    nodelay=$seconds
    for delay in 1000 5000; do
        series "$label" "$delay" "${command[@]}"
        floor=$(awk -v r="$requests" -v d="$delay" -v n="$nodelay" -v w="$width" \
                    'BEGIN {f = r * d / 1e6 / w; printf "%.3f", (f > n ? f : n)}')
        awk -v l="$label" -v d="$delay" -v s="$seconds" -v r="$requests" -v n="$nodelay" -v f="$floor" -v w="$width" \
            'BEGIN {printf "%-22s %d ms: median %6.3f s, %d requests; floor %.3f s (requests x delay / %d: %.3f s, no delay: %.3f s); time / floor %.2f  (target <= 1.5)\n",
                    l, d / 1000, s, r, f, w, r * d / 1e6 / w, n, s / f}'
        if [ "$what" = total ] && [ "$delay" = 1000 ]; then
            ours_1ms=$seconds
        fi
    done
done

# Beside it at 1 ms, one run each: du, and the peers where installed.
peer() { # NAME COMMAND...
    local name=$1
    shift
    if ! command -v "$1" > /dev/null; then
        printf '%-22s 1 ms: not installed\n' "$name"
        return
    fi
    read -r t n <<< "$(once 1000 "$@")"
    awk -v l="$name" -v t="$t" -v n="$n" -v o="$ours_1ms" \
        'BEGIN {printf "%-22s 1 ms: %7.3f s, %d requests; vorlund-total / it: %.3f\n", l, t, n, o / t}'
}
peer "du -sb" du -sb "$mnt"
peer "gdu" gdu --non-interactive --no-progress "$mnt"
peer "ncdu" ncdu -0 -o /dev/null "$mnt"
echo "(target: vorlund-total / du -sb <= 0.025, at least 40 times faster)"
