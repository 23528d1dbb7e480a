#!/usr/bin/env bash
# Installs what is missing, builds, and starts the emulator.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# The headless machine runs the built-in test program, then the monitor signs on.
cd build
./zorvan-run --start 1000 --until "(HEX)" --cycles 5000000 --screen
