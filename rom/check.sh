#!/bin/sh
# Assemble monitor.asm afresh into a temporary folder and compare the
# result with the committed image bin/ZORVAN.rom byte for byte.
# Installs the pinned assembler (npm ci) when node_modules is missing.
# Exit 0: same bytes; 1: they differ or the assembly failed;
# 77: node or npm is not installed.
set -eu

ROMDIR=$(cd "$(dirname "$0")" && pwd)
IMAGE=$ROMDIR/../bin/ZORVAN.rom

for tool in node npm; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "check.sh: SKIP: $tool is not installed" >&2
        exit 77
    fi
done

if [ ! -x "$ROMDIR/node_modules/.bin/asm80" ]; then
    echo "check.sh: installing the pinned assembler (npm ci)"
    if ! (cd "$ROMDIR" && npm ci --no-audit --no-fund); then
        echo "check.sh: npm ci failed" >&2
        exit 1
    fi
fi

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

if ! sh "$ROMDIR/build.sh" "$TMP/ZORVAN.rom"; then
    echo "check.sh: FAILED: monitor.asm does not assemble" >&2
    exit 1
fi

if [ ! -f "$IMAGE" ]; then
    echo "check.sh: FAILED: $IMAGE is missing" >&2
    exit 1
fi

if ! cmp "$TMP/ZORVAN.rom" "$IMAGE"; then
    echo "check.sh: FAILED: bin/ZORVAN.rom differs from a fresh assembly of rom/monitor.asm;" >&2
    echo "check.sh: run rom/build.sh and commit bin/ZORVAN.rom" >&2
    exit 1
fi
echo "check.sh: bin/ZORVAN.rom matches rom/monitor.asm"
