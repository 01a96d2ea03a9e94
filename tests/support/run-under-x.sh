#!/bin/sh
# Runs a command under a virtual X server with a window manager, as the program runs on a
# desktop: windows get frames, and places and sizes are the window manager's.
# Usage: run-under-x.sh WIDTHxHEIGHT command [arguments...]
# The X server takes display :62, or the next free one. Without Xvfb or openbox the command is
# not run and the test is skipped (exit code 77) with a message saying why.
set -u
size="$1"
shift
for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps.sh --tests installs it)"
    exit 77
  fi
done

display=62
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done
Xvfb ":${display}" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
home=$(mktemp -d)
cleanup() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT INT TERM
# The server is up once it answers.
tries=0
until xdpyinfo -display ":${display}" >/dev/null 2>&1 || [ -e "/tmp/.X11-unix/X${display}" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ]; then
    echo "the X server on :${display} did not start"
    exit 1
  fi
  sleep 0.1
done
sleep 0.3
export DISPLAY=":${display}"
# openbox with its own configuration folder, so that no user's settings change its frames.
XDG_CONFIG_HOME="$home" openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1
QT_QPA_PLATFORM=xcb "$@"
