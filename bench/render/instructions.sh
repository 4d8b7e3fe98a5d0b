#!/usr/bin/env bash
# Instructions per whole run (callgrind), orvane-render against wmf2gd on each shared metafile and against
# gdk-pixbuf-thumbnailer on the BMP Suite's good files at 128 pixels: a count that a busy machine does not
# move, beside run.sh's timings. Run by hand: bench/render/instructions.sh [BUILD_DIR]. Needs valgrind and
# `scripts/install-deps --bench`; ORVANE_CORPUS names the shared files when they are not beside the checkout.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build/main}")
render="$build/bin/orvane-render"
corpus=${ORVANE_CORPUS:-$root/../shared/corpus}
for tool in valgrind wmf2gd gdk-pixbuf-thumbnailer; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() { # COMMAND...: the instructions it ran, children included
  valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$work/cg.%p" "$@" >/dev/null 2>&1 || true
  cat "$work"/cg.* | awk '/^summary:/ {n += $2} END {print n + 0}'
  rm -f "$work"/cg.*
}

compare() { # NAME OURS PEER FILE...: templates with {in} and {out}
  local name=$1 ours=$2 peer=$3 file a b
  shift 3
  : >"$work/$name"
  for file in "$@"; do
    a=${ours//\{in\}/$file} b=${peer//\{in\}/$file}
    # shellcheck disable=SC2086 # the templates are word lists
    echo "$(basename "$file") $(count ${a//\{out\}/$work/ours.png}) $(count ${b//\{out\}/$work/peer.png})" >>"$work/$name"
  done
  python3 - "$name" "$work/$name" <<'PY'
import statistics, sys
name, rows = sys.argv[1], [l.split() for l in open(sys.argv[2])]
ratios = sorted(int(o) / int(p) for _, o, p in rows)
ours = statistics.median(int(o) for _, o, _ in rows); peer = statistics.median(int(p) for _, _, p in rows)
print(f"{name}: {len(rows)} files; median instructions per file: ours {ours/1e6:.1f} M, peer {peer/1e6:.1f} M; "
      f"per-file ratios {ratios[0]:.2f}x .. {statistics.median(ratios):.2f}x (median) .. {ratios[-1]:.2f}x, "
      f"{sum(r > 1 for r in ratios)} above 1.0x")
for file, o, p in rows:
    if int(o) > int(p): print(f"  {file}: ours {int(o)/1e6:.1f} M, peer {int(p)/1e6:.1f} M")
PY
}

mapfile -t metafiles < <(ls "$corpus"/wmf/*.wmf | grep -v /bad__)
mapfile -t bitmaps < <(ls "$corpus"/bmpsuite/g/*.bmp)
compare metafiles "$render {in} {out}" "wmf2gd -t png -o {out} {in}" "${metafiles[@]}"
compare thumbnails "$render --thumbnail 128 {in} {out}" "gdk-pixbuf-thumbnailer -s 128 {in} {out}" "${bitmaps[@]}"
