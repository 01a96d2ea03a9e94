#!/usr/bin/env bash
# Builds Corvanel and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in their own
# build folder (build-sanitize) and runs the whole suite there. Any report fails the run: UBSan
# stops at its first finding, ASan at every memory error. Leak checking is left to the plain
# tools (it needs ptrace, which containers often refuse, and Qt keeps some memory until exit).
#
#   scripts/sanitize.sh            build and run every test
#   scripts/sanitize.sh -R regex   only the tests CTest selects with the regex
#
# JOBS (default: the number of cores, at most 4) sets the parallel build and test jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=${JOBS:-$(n=$(nproc 2>/dev/null || echo 2); echo $((n < 4 ? n : 4)))}
FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANEL_BUILD_TESTS=ON -DCORVANEL_BUILD_BENCH=OFF -DCORVANEL_WERROR=ON \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-sanitize -j "$JOBS"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$JOBS" "$@"
echo "sanitizer run: clean"
