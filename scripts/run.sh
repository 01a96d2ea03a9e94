#!/usr/bin/env bash
# Installs what is missing, builds Corvanel and starts it on the sample project.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANEL_BUILD_TESTS=OFF -DCORVANEL_BUILD_BENCH=OFF
cmake --build build -j "$JOBS" --target corvanel

# The sample project is opened from a copy in the user's project folder, made on first use and
# never overwritten, so coding the sample never changes the files of the repository.
DOCS=$(xdg-user-dir DOCUMENTS 2>/dev/null || true)
[ -n "$DOCS" ] && [ "$DOCS" != "$HOME" ] || DOCS="$HOME/Documents"
SAMPLE_DIR="${CORVANEL_PROJECT_FOLDER:-$DOCS/Corvanel}/Sample"
SAMPLE="$SAMPLE_DIR/SAMPLE.lpj"
if [ -d samples/Sample ] && [ ! -e "$SAMPLE" ]; then
  mkdir -p "$SAMPLE_DIR"
  cp -n samples/Sample/* "$SAMPLE_DIR"/
  chmod u+w "$SAMPLE_DIR"/*
  echo "Sample project copied to $SAMPLE_DIR"
fi

if [ -f "$SAMPLE" ]; then
  exec build/app/corvanel "$SAMPLE"
else
  exec build/app/corvanel
fi
