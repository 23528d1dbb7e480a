#!/usr/bin/env bash
# Starts the emulator under a virtual X server, types a monitor command on
# the host keyboard and writes a PNG of the whole screen.
#
#   tools/screenshot.sh [out.png] [key ...]
#
# Each further argument is an xdotool key (F6, alt+F2, ctrl+F1, ...) pressed
# after the command, to bring up more windows before the picture is taken.
# BUILD_DIR names the build tree (default: build); the program runs there,
# beside its data folder bin/. COMMAND overrides the monitor command typed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-screenshot.png}
[ $# -gt 0 ] && shift
case "$out" in /*) ;; *) out="$root/$out" ;; esac
build=${BUILD_DIR:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
command=${COMMAND:-D 1000,103F}

for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$build/zorvan" ] || { echo "screenshot: $build/zorvan is not built" >&2; exit 1; }

export ZS_BUILD=$build ZS_OUT=$out ZS_COMMAND=$command
xvfb-run -a -s "-screen 0 1280x1024x24" bash -s -- "$@" <<'INNER'
set -euo pipefail
cd "$ZS_BUILD"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
./zorvan &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
# The terminal window is the one that takes the keys.
if ! term=$(timeout 30 xdotool search --sync --name "Видеотерминал" | head -n 1) || [ -z "$term" ]; then
  # No terminal window (an error box at start-up, say): the picture shows why.
  sleep 1
  import -window root "$ZS_OUT"
  echo "screenshot: the terminal window did not appear" >&2
  exit 1
fi
sleep 1
xdotool windowfocus --sync "$term"
xdotool type --delay 60 "$ZS_COMMAND"
xdotool key Return
sleep 1
for key in "$@"; do
  xdotool key "$key"
  sleep 0.5
done
sleep 0.5
import -window root "$ZS_OUT"
INNER
echo "screenshot: $out"
