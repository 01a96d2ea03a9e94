#!/usr/bin/env bash
# Refreshes the translation sources (translations/*.ts) from every library and program folder.
# Run it after adding or changing user-visible texts, then translate the new entries with
# Qt Linguist (linguist translations/corvanel_fr.ts). The build compiles the .ts files.
set -euo pipefail
cd "$(dirname "$0")/.."

LUPDATE=${LUPDATE:-}
if [ -z "$LUPDATE" ]; then
  for candidate in /usr/lib/qt6/bin/lupdate "$(command -v lupdate6 || true)" "$(command -v lupdate || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then LUPDATE=$candidate; break; fi
  done
fi
[ -n "$LUPDATE" ] || { echo "lupdate (Qt 6 Linguist tools) not found" >&2; exit 1; }

SOURCES=()
for folder in platform store workspace analysis app; do
  [ -d "$folder" ] && SOURCES+=("$folder")
done

for ts in translations/*.ts; do
  "$LUPDATE" -recursive -I . -extensions cpp,h -locations none -no-obsolete "${SOURCES[@]}" -ts "$ts"
done
