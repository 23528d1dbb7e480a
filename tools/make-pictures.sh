#!/bin/sh
# Builds zorvan_picgen and redraws the switch and shadow-memory pictures in bin/.
#   tools/make-pictures.sh [build-folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-picgen"}
cmake -S "$root/tools/picgen" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target zorvan_picgen
mkdir -p "$root/bin"
"$build/zorvan_picgen" "$root/bin"
