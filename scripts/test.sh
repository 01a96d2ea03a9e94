#!/usr/bin/env bash
# Installs what is missing, builds Corvanel and runs every test (and a short fuzz run).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --tests

# Every C++ source keeps the one layout of .clang-format: a file that differs fails the run.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

JOBS=$(nproc 2>/dev/null || echo 2)
# Warnings are errors here: the tree builds without any. These builds only run the tests, so their
# debug information is line tables only (enough for a backtrace), which saves a quarter of the
# compile time, and the sources of each library and test program are compiled in batches.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANEL_BUILD_TESTS=ON -DCORVANEL_BUILD_BENCH=ON \
  -DCORVANEL_WERROR=ON -DCORVANEL_LINE_TABLES=ON -DCORVANEL_UNITY=ON
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure --no-tests=error -j "$JOBS"

# Fuzz targets (libFuzzer, clang): a short, repeatable run of each over its seed corpus.
if [ -f fuzz/CMakeLists.txt ] && command -v clang++ >/dev/null; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCORVANEL_BUILD_TESTS=OFF -DCORVANEL_BUILD_BENCH=OFF -DCORVANEL_BUILD_FUZZ=ON -DCORVANEL_LINE_TABLES=ON
  cmake --build build-fuzz -j "$JOBS" --target fuzz_all
  for target in build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="tests/fixtures/fuzz/${name#fuzz_}"
    work=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    log=$(mktemp)
    echo "== $name"
    # A fixed seed and run count keep the run repeatable.
    if ! "$target" -seed=1 -runs="${FUZZ_RUNS:-20000}" -max_total_time=120 -timeout=10 -rss_limit_mb=2048 \
         "$work" >"$log" 2>&1; then
      tail -n 60 "$log"
      echo "fuzz target $name failed"
      exit 1
    fi
    tail -n 1 "$log"
    rm -rf "$work" "$log"
  done
fi
