#!/bin/sh
# Runs a test program the way the program runs on a desktop: on a virtual X server of its own
# (Xvfb, 1600 x 1000 unless a size is given) with a window manager (openbox), under Qt's xcb
# platform, where windows get frames, places and sizes are the window manager's, and key presses
# reach the windows as the X server sends them (xdotool types them). Without these programs the
# test is skipped with exit code 77, which CTest reads as a skip.
#   run-under-x.sh [WIDTHxHEIGHT] <test program> [arguments...]
set -u

size=1600x1000
case "${1:-}" in
  [0-9]*x[0-9]*) size="$1"; shift ;;
esac

for tool in Xvfb openbox xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed (scripts/install-deps.sh --tests installs it): skipped"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb=""
wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  [ -n "$wm" ] && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The server picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
tries=0
while [ ! -s "$work/display" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start:"
    cat "$work/xvfb.log"
    exit 1
  fi
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

# openbox with a configuration folder of its own, so that no user's settings change its frames.
XDG_CONFIG_HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
# The window manager is up once its own window is on the display.
tries=0
until xdotool search --maxdepth 1 --class openbox >/dev/null 2>&1 || [ $tries -gt 30 ]; do
  tries=$((tries + 1))
  sleep 0.1
done

QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORM
"$@"
status=$?
exit $status
