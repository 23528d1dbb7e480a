#!/bin/sh
# Assemble the example programs with the monitor's pinned asm80 and write
# their Intel HEX files beside the sources.
#   examples/build.sh           writes examples/NAME.hex for every NAME.asm
#   examples/build.sh OUTDIR    writes them into OUTDIR instead
set -eu

DIR=$(cd "$(dirname "$0")" && pwd)
OUT=${1:-$DIR}
ASM80=$DIR/../rom/node_modules/.bin/asm80

if [ ! -x "$ASM80" ]; then
    echo "build.sh: asm80 is not installed; run 'npm ci' in $DIR/../rom" >&2
    exit 1
fi

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"
for src in "$DIR"/*.asm; do
    name=$(basename "$src" .asm)
    cp "$src" "$TMP/$name.a80"
    if ! (cd "$TMP" && "$ASM80" -m I8080 -n -o "$name.hex" "$name.a80") >"$TMP/log" 2>&1 ||
        grep -q ERROR "$TMP/log"; then
        cat "$TMP/log" >&2
        echo "build.sh: $name.asm does not assemble" >&2
        exit 1
    fi
    cp "$TMP/$name.hex" "$OUT/$name.hex"
    echo "wrote $OUT/$name.hex"
done
