#!/usr/bin/env bash
# The per-job worst case a batch is sized by (tools/orvane-render/batch_jobs.cpp): peak memory
# (/usr/bin/time %M) of one orvane-render at the pixel cap, for PNG, SVG and PDF output, on
#   noise8    16384 x 16384 of 8-bit noise (2^28 pixels, a 256 MiB file)
#   noise24   16384 x 10900 of 24-bit noise (the most that fits the 512 MiB file cap)
# in units of the decoded picture at the cap (2^28 pixels x 4 bytes), beside the figures the batch uses.
# Run by hand (about 2 minutes, 2 GB of disk in TMPDIR): bench/render/job_memory.sh [BUILD_DIR].
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build/main}")
render="$build/bin/orvane-render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import os, struct, sys
def bmp(path, width, height, bits):
    palette = bytes(b for i in range(256) for b in (i, i * 7 & 255, i * 13 & 255, 0)) if bits == 8 else b""
    row = width * bits // 8
    offset = 54 + len(palette)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + row * height, 0, 0, offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, row * height, 2835, 2835,
                            256 if bits == 8 else 0, 0) + palette)
        for _ in range(height // 100):
            f.write(os.urandom(row * 100))
        f.write(os.urandom(row * (height % 100)))
bmp(os.path.join(sys.argv[1], "noise8.bmp"), 16384, 16384, 8)
bmp(os.path.join(sys.argv[1], "noise24.bmp"), 16384, 10900, 24)
PY

picture_kib=$(( (1 << 28) * 4 / 1024 ))
printf '%-8s %-4s %10s %7s %7s\n' input out peak_MiB x_cap seconds
for input in noise8 noise24; do
  for format in png svg pdf; do
    out=$work/out.$format
    /usr/bin/time -o "$work/time" -f '%M %e' "$render" "$work/$input.bmp" "$out"
    read -r kib seconds <"$work/time"
    awk -v i=$input -v f=$format -v k="$kib" -v p=$picture_kib -v s="$seconds" \
      'BEGIN { printf "%-8s %-4s %10.0f %7.2f %7s\n", i, f, k / 1024, k / p, s }'
    rm -f "$out"
  done
done
echo "the batch's per-job figures: 1.30 x the cap for PNG, 3.50 for SVG and PDF"
