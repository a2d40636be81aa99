# Shared by the benchmark scripts; sourced.

# median VALUES...: the middle value, or the mean of the two middle ones.
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

# make_once DIR WHAT GENERATOR_ARGS...: writes the tree DIR with
# make-bench-tree ($build/bench) unless DIR.total says it is whole; the
# generator's total goes to DIR.total last, so that a tree cut short is
# written anew the next time.
make_once() {
    local dir=$1 what=$2
    shift 2
    [ -f "$dir.total" ] && return 0
    echo "Writing $what to $dir ..."
    rm -rf "$dir"
    "$build/bench/make-bench-tree" "$@" > "$dir.total.new"
    mv "$dir.total.new" "$dir.total"
}
