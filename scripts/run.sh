#!/usr/bin/env bash
# Installs what is missing, builds, and starts the emulator.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# The windowed emulator, started beside its data folder build/bin. Where there
# is no display it says so, and the headless runner shows the monitor instead.
cd build
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  ./zorvan
  exec ./zorvan-run --start 1000 --until "(HEX)" --cycles 5000000 --screen
fi
exec ./zorvan
