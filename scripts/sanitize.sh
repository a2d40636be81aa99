#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test with it, then builds the core's tests with
# ThreadSanitizer and runs them. Any report fails the run.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
supp=$root/tests/sanitizers

cmake -S "$root" -B "$root/build-asan" -DVORLUND_SANITIZE=address,undefined \
      -DVORLUND_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
cmake --build "$root/build-asan" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build-asan" && "$root/scripts/with-display.sh" ctest --output-on-failure)

cmake -S "$root" -B "$root/build-tsan" -DVORLUND_SANITIZE=thread \
      -DVORLUND_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
cmake --build "$root/build-tsan" -j "$jobs" --target vorlund-unit-tests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
"$root/build-tsan/tests/vorlund-unit-tests"
# The walks' account of what they cannot read, where permissions apply.
"$root/tests/unprivileged.sh" "$root/build-tsan/tests/vorlund-unit-tests" \
    --gtest_filter='*Unreadable*'
