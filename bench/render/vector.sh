#!/usr/bin/env bash
# SVG and PDF against PNG, whole processes: time and peak memory (/usr/bin/time -f %e %M) of orvane-render on
#   pattern     a metafile of one DIBCREATEPATTERNBRUSH (a BI_PNG DIB of 2896 x 2896 in one colour) and N
#               one-pixel PATBLTs, N = 200 and 2600
#   rle         a run-length bitmap of 16384 x 16384, at --thumbnail 128 and at its natural size
# and, for the shared metafiles that hold text, the SVG's size against Inkscape's SVG of the same file.
# Run by hand: bench/render/vector.sh [BUILD_DIR] (ORVANE_CORPUS_DIR names the shared corpus when it is not
# beside the checkout). Needs `scripts/install-deps --test` (inkscape).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build/main}")
render="$build/bin/orvane-render"
corpus="${ORVANE_CORPUS_DIR:-$root/../shared/corpus}/wmf"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import struct, sys, zlib
work = sys.argv[1]

def png(width, height, rgb):
    row = b"\0" + bytes(rgb) * width
    data = zlib.compress(row * height, 9)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", data) + chunk(b"IEND", b""))

def record(function, payload):
    if len(payload) % 2: payload += b"\0"
    return struct.pack("<IH", 3 + len(payload) // 2, function) + payload

def metafile(records, width, height):
    body = b"".join(records) + record(0, b"")
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + len(body) // 2, 1, 0, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, width, height, 96, 0)
    checksum = 0
    for i in range(0, len(placeable), 2):
        checksum ^= struct.unpack_from("<H", placeable, i)[0]
    return placeable + struct.pack("<H", checksum) + header + body

stream = png(2896, 2896, (0x33, 0x66, 0xCC))
dib = struct.pack("<IiiHHIIiiII", 40, 2896, 2896, 1, 0, 5, len(stream), 0, 0, 0, 0) + stream
for n in (200, 2600):
    records = [record(0x0142, struct.pack("<HH", 5, 0) + dib), record(0x012D, struct.pack("<H", 0))]
    records += [record(0x061D, struct.pack("<IHHhh", 0x00F00021, 1, 1, (k // 50) * 2, (k % 50) * 2))
                for k in range(n)]
    open(f"{work}/pattern-{n}.wmf", "wb").write(metafile(records, 200, 200))

# 16384 x 16384 at 8 bpp, RLE8: every row runs of 255 and one of the rest, in colours that change by row.
side = 16384
rows = bytearray()
for y in range(side):
    left = side
    while left:
        run = min(255, left)
        rows += bytes((run, y % 250))
        left -= run
    rows += b"\0\0"
rows += b"\0\1"
palette = b"".join(bytes((i, 255 - i, (i * 7) % 256, 0)) for i in range(256))
info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, len(rows), 0, 0, 256, 0)
offset = 14 + len(info) + len(palette)
open(f"{work}/rle.bmp", "wb").write(b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset) + info
                                     + palette + rows)
PY

measure() { # LABEL ARGS...: seconds and peak KB of one orvane-render run
  local label=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$render" "$@" >/dev/null 2>&1 || true
  read -r seconds kb <"$work/time"
  printf '%-34s %7.2f s %9.1f MB\n' "$label" "$seconds" "$(echo "$kb / 1024" | bc -l)"
}
for n in 200 2600; do
  for f in png svg pdf; do measure "pattern N=$n -> $f" "$work/pattern-$n.wmf" "$work/out.$f"; done
done
for f in png svg pdf; do measure "rle 16384^2 --thumbnail 128 -> $f" --thumbnail 128 "$work/rle.bmp" "$work/out.$f"; done
for f in png svg pdf; do measure "rle 16384^2 natural -> $f" "$work/rle.bmp" "$work/out.$f"; done

# The shared metafiles with text: our SVG's size over Inkscape's, the <text> elements each holds, and how
# alike rsvg-convert's drawing of our SVG is to our PNG (the share of pixels within 19% on every channel,
# both laid on white; ImageMagick's compare, from `scripts/install-deps --bench`).
if [ -d "$corpus" ] && command -v inkscape >/dev/null; then
  ratios=()
  for wmf in "$corpus"/*.wmf; do
    name=$(basename "$wmf" .wmf)
    "$render" "$wmf" "$work/ours.svg" 2>/dev/null || continue
    grep -q "<text" "$work/ours.svg" || continue
    HOME=$work inkscape "$wmf" --export-type=svg --export-filename="$work/theirs.svg" >/dev/null 2>&1 || continue
    ours=$(stat -c %s "$work/ours.svg") theirs=$(stat -c %s "$work/theirs.svg")
    texts=$(grep -o "<text" "$work/ours.svg" | wc -l) theirTexts=$(grep -o "<text" "$work/theirs.svg" | wc -l)
    ratio=$(echo "$ours / $theirs" | bc -l)
    ratios+=("$ratio")
    printf '%-28s ours %7d B (%3d <text>)  inkscape %7d B (%3d <text>)  %.2fx' "$name" "$ours" "$texts" \
      "$theirs" "$theirTexts" "$ratio"
    # rsvg-convert's drawing of the SVG against our PNG; with ORVANE_BEFORE (an older build folder), its
    # SVG's too.
    if command -v compare >/dev/null; then
      "$render" "$wmf" "$work/ours.png" 2>/dev/null
      alike() {
        rsvg-convert -b white "$1" -o "$work/back.png" 2>/dev/null || { echo "-"; return; }
        convert "$work/ours.png" -background white -flatten "$work/flat.png"
        local size differ
        size=$(identify -format "%[fx:w*h]" "$work/flat.png")
        differ=$(compare -metric AE -fuzz 19% "$work/flat.png" "$work/back.png" null: 2>&1 || true)
        echo "$differ $size" | awk '{printf "%.3f", 1 - $1 / $2}'
      }
      printf '  alike %s' "$(alike "$work/ours.svg")"
      if [ -n "${ORVANE_BEFORE:-}" ]; then
        "$ORVANE_BEFORE/bin/orvane-render" "$wmf" "$work/before.svg" 2>/dev/null
        printf ' (before %s, %d B)' "$(alike "$work/before.svg")" "$(stat -c %s "$work/before.svg")"
      fi
    fi
    echo
  done
  printf '%s\n' "${ratios[@]}" | sort -g | awk '{a[NR]=$1} END {if (NR) printf "median size ratio %.2fx over %d files\n", (NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2), NR}'
fi
