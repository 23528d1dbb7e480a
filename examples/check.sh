#!/bin/sh
# Assemble the example programs afresh (examples/build.sh: the emulator's own
# assembler, and asm80 too where it is installed) and compare each with its
# committed HEX file, a line end after the last record or not.
# Exit 0: the same; 1: they differ or the assembly failed; 77: the runner
# (ZORVAN_RUN, default build/zorvan-run) is not built.
set -eu

DIR=$(cd "$(dirname "$0")" && pwd)
RUN=${ZORVAN_RUN:-$DIR/../build/zorvan-run}
if [ ! -x "$RUN" ]; then
    echo "check.sh: SKIP: $RUN is not built" >&2
    exit 77
fi
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
ZORVAN_RUN=$RUN sh "$DIR/build.sh" "$TMP" >/dev/null
status=0
for src in "$DIR"/*.asm; do
    name=$(basename "$src" .asm)
    sed -e '$a\' "$DIR/$name.hex" >"$TMP/$name.committed"
    if ! sed -e '$a\' "$TMP/$name.hex" | cmp -s - "$TMP/$name.committed"; then
        echo "check.sh: FAILED: examples/$name.hex differs from a fresh assembly; run examples/build.sh" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "check.sh: the example HEX files match their sources"
exit $status
