#!/usr/bin/env bash
# Installs what is missing, builds Corvanel and starts it on the sample project.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANEL_BUILD_TESTS=OFF -DCORVANEL_BUILD_BENCH=OFF
cmake --build build -j "$JOBS" --target corvanel

SAMPLE="samples/Sample/SAMPLE.lpj"
if [ -f "$SAMPLE" ]; then
  exec build/app/corvanel "$SAMPLE"
else
  exec build/app/corvanel
fi
