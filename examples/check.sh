#!/bin/sh
# Assemble the example programs afresh and compare each with its committed
# HEX file. Exit 0: the same; 1: they differ or the assembly failed;
# 77: node is not installed or the pinned assembler is missing.
set -eu

DIR=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null 2>&1 || [ ! -x "$DIR/../rom/node_modules/.bin/asm80" ]; then
    echo "check.sh: SKIP: the pinned assembler is not installed (npm ci in rom/)" >&2
    exit 77
fi
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
sh "$DIR/build.sh" "$TMP" >/dev/null
status=0
for src in "$DIR"/*.asm; do
    name=$(basename "$src" .asm)
    if ! cmp "$TMP/$name.hex" "$DIR/$name.hex"; then
        echo "check.sh: FAILED: examples/$name.hex differs from a fresh assembly; run examples/build.sh" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "check.sh: the example HEX files match their sources"
exit $status
