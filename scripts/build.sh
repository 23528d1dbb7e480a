#!/usr/bin/env bash
# Configures and builds the Release tree in build/ (extra CMake arguments pass through).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build build -j "$(zorvan_jobs)"
