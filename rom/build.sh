#!/bin/sh
# Assemble monitor.asm with the pinned asm80 and write the 2048-byte ROM
# image (unused bytes FFh).
#   rom/build.sh            writes bin/ZORVAN.rom
#   rom/build.sh OUTFILE    writes OUTFILE instead
set -eu

ROMDIR=$(cd "$(dirname "$0")" && pwd)
OUT=${1:-$ROMDIR/../bin/ZORVAN.rom}
ASM80=$ROMDIR/node_modules/.bin/asm80

if [ ! -x "$ASM80" ]; then
    echo "build.sh: asm80 is not installed; run 'npm ci' in $ROMDIR" >&2
    exit 1
fi

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

cp "$ROMDIR/monitor.asm" "$TMP/monitor.a80"
if ! (cd "$TMP" && "$ASM80" -m I8080 -n -o monitor.hex monitor.a80) >"$TMP/log" 2>&1; then
    cat "$TMP/log" >&2
    echo "build.sh: assembly failed" >&2
    exit 1
fi
if grep -q ERROR "$TMP/log"; then
    cat "$TMP/log" >&2
    echo "build.sh: assembly failed" >&2
    exit 1
fi

# Intel HEX -> 2048-byte image; every byte must lie in 0000h-07FFh.
node - "$TMP/monitor.hex" "$TMP/rom.bin" <<'JS'
const fs = require('fs');
const [hexFile, binFile] = process.argv.slice(2);
const rom = Buffer.alloc(2048, 0xff);
const used = new Uint8Array(2048);
let eof = false;
for (const raw of fs.readFileSync(hexFile, 'latin1').split(/\r?\n/)) {
  const line = raw.trim();
  if (!line) continue;
  if (line[0] !== ':') throw new Error('bad HEX line: ' + line);
  const b = Buffer.from(line.slice(1), 'hex');
  const sum = b.reduce((s, v) => (s + v) & 0xff, 0);
  if (b.length < 5 || b.length !== b[0] + 5 || sum !== 0)
    throw new Error('bad HEX record: ' + line);
  const type = b[3];
  if (type === 1) { eof = true; break; }
  if (type !== 0) throw new Error('unexpected HEX record type ' + type);
  const addr = (b[1] << 8) | b[2];
  for (let i = 0; i < b[0]; i++) {
    const a = addr + i;
    if (a >= 2048) {
      console.error('build.sh: code passes the end of the ROM at ' +
                    a.toString(16).toUpperCase().padStart(4, '0') + 'h');
      process.exit(1);
    }
    if (used[a]) {
      console.error('build.sh: address ' + a.toString(16).toUpperCase() + 'h assembled twice');
      process.exit(1);
    }
    used[a] = 1;
    rom[a] = b[4 + i];
  }
}
if (!eof) throw new Error('HEX file has no end record');
fs.writeFileSync(binFile, rom);
const free = used.reduce((n, u) => n + (u ? 0 : 1), 0);
const sum = rom.reduce((s, v) => (s + v) & 0xff, 0);
console.log('ROM: 2048 bytes, ' + free + ' unused, checksum ' +
            sum.toString(16).toUpperCase().padStart(2, '0') + 'h');
JS

mkdir -p "$(dirname "$OUT")"
cp "$TMP/rom.bin" "$OUT"
echo "wrote $OUT"
