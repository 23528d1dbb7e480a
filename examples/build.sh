#!/bin/sh
# Assemble the example programs with the emulator's own assembler (zorvan-run)
# and write their Intel HEX files beside the sources. Each example is one run
# of bytes; its HEX file holds them from the first to the last. Where the
# monitor's pinned asm80 is installed (npm ci in rom/), it assembles each
# example too, as a second check, and the two must agree.
#   examples/build.sh           writes examples/NAME.hex for every NAME.asm
#   examples/build.sh OUTDIR    writes them into OUTDIR instead
# ZORVAN_RUN names the runner (default: build/zorvan-run).
set -eu

DIR=$(cd "$(dirname "$0")" && pwd)
OUT=${1:-$DIR}
RUN=${ZORVAN_RUN:-$DIR/../build/zorvan-run}
ASM80=$DIR/../rom/node_modules/.bin/asm80

if [ ! -x "$RUN" ]; then
    echo "build.sh: $RUN is not built; run scripts/build.sh (or set ZORVAN_RUN)" >&2
    exit 1
fi

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"
for src in "$DIR"/*.asm; do
    name=$(basename "$src" .asm)
    # The listing shows every byte with its address: the range to write.
    if ! "$RUN" --rom '' --load "$src" --listing "$TMP/$name.lst" --disasm 0,0 >/dev/null 2>"$TMP/log"; then
        cat "$TMP/log" >&2
        echo "build.sh: $name.asm does not assemble" >&2
        exit 1
    fi
    range=$(awk '
        /^$/ { exit }   # the symbol table follows
        substr($0, 1, 4) ~ /^[0-9A-F][0-9A-F][0-9A-F][0-9A-F]$/ && substr($0, 5, 1) != "=" {
            n = split(substr($0, 7, 12), b, " ")
            if (n == 0) next
            a = 0
            for (i = 1; i <= 4; i++) a = a * 16 + index("0123456789ABCDEF", substr($0, i, 1)) - 1
            if (lo == "" || a < lo) lo = a
            if (a + n - 1 > hi) hi = a + n - 1
        }
        END { if (lo != "") printf "%04X,%04X", lo, hi }' "$TMP/$name.lst")
    if [ -z "$range" ]; then
        echo "build.sh: $name.asm gives no bytes" >&2
        exit 1
    fi
    first=${range%,*}
    "$RUN" --rom '' --load "$src" --disasm "$first,$first" --save "$TMP/$name.hex@$range" >/dev/null
    if [ -x "$ASM80" ] && command -v node >/dev/null 2>&1; then
        cp "$src" "$TMP/$name.a80"
        if ! (cd "$TMP" && "$ASM80" -m I8080 -n -o "$name.pinned.hex" "$name.a80") >"$TMP/log" 2>&1 ||
            grep -q ERROR "$TMP/log"; then
            cat "$TMP/log" >&2
            echo "build.sh: $name.asm does not assemble with asm80" >&2
            exit 1
        fi
        # The same records; a line end after the last one or not.
        sed -e '$a\' "$TMP/$name.pinned.hex" >"$TMP/$name.pinned.txt"
        if ! sed -e '$a\' "$TMP/$name.hex" | cmp -s - "$TMP/$name.pinned.txt"; then
            echo "build.sh: $name.asm: asm80 and the emulator's assembler disagree" >&2
            exit 1
        fi
    fi
    cp "$TMP/$name.hex" "$OUT/$name.hex"
    echo "wrote $OUT/$name.hex"
done
