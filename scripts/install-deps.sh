#!/usr/bin/env bash
# Installs the Debian packages Corvanel needs to build and run; with --tests, also those that
# only the tests, benchmarks and fuzz targets need (LibreOffice and the python DBF readers read
# our files back as other programs would; the window tests draw with the DejaVu fonts; the key
# tests run on a virtual X server with a window manager and real key presses).
# With --tests it also generates the de_DE.UTF-8 locale the second test pass runs under.
# Idempotent: does nothing when all packages are present; runs apt-get update once otherwise.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n libgl-dev libqt6opengl6-dev libxkbcommon-dev libvulkan-dev
  libpng-dev libjpeg-dev libzip-dev
  libhunspell-dev hunspell-en-us hunspell-fr
  libfreexl-dev libxlsxwriter-dev mdbtools-dev libmdb3 libreadstat-dev
  python3
)
TEST_PACKAGES=(
  libgtest-dev googletest libbenchmark-dev clang-format
  python3-dbfread python3-dbf python3-numpy python3-scipy python3-sklearn python3-openpyxl
  python3-nltk python3-statsmodels
  clang libclang-rt-14-dev libfuzzer-14-dev
  libreoffice-writer-nogui libreoffice-calc-nogui
  poppler-utils hunspell mdbtools
  pspp python3-pandas
  r-base-core r-cran-ca
  locales tzdata
  fonts-dejavu-core
  xvfb openbox xdotool x11-utils
)
if [ "${1:-}" = "--tests" ]; then
  PACKAGES+=("${TEST_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests run a second time under a comma-decimal locale (see corvanel_add_test).
if [ "${1:-}" = "--tests" ] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  echo "Generating the de_DE.UTF-8 locale"
  $SUDO localedef -i de_DE -c -f UTF-8 -A /usr/share/locale/locale.alias de_DE.UTF-8
fi
