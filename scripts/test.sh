#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Release tree,
# then the machine's tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
source scripts/jobs.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVAN_SANITIZE=ON \
      -DZORVAN_GUI=OFF -DZORVAN_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$(zorvan_jobs)"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs")
