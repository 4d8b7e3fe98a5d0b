#!/usr/bin/env bash
# Whole-process timings of orvane-render against the yardsticks, each pair measured together per file:
#   metafiles   orvane-render IN OUT.png            vs  wmf2gd -t png -o OUT.png IN   (shared metafiles)
#   thumbnails  orvane-render --thumbnail 128 ...   vs  gdk-pixbuf-thumbnailer -s 128 (BMP Suite good files)
#   batch       one orvane-render --to over 300 files  vs  300 single runs of it
# Run by hand (not by ctest): bench/render/run.sh [BUILD_DIR] [RUNS]. Needs `scripts/install-deps --bench`.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build/main}")
runs=${2:-20}
render="$build/bin/orvane-render"
corpus="$root/../shared/corpus"
for tool in hyperfine wmf2gd gdk-pixbuf-thumbnailer; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps --bench" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Per file, both commands in one hyperfine run; then the medians over the files and their ratio.
pairs() { # NAME OURS PEER FILE...: OURS and PEER are templates with {in} and {out}
  local name=$1 ours=$2 peer=$3 i=0
  shift 3
  for file in "$@"; do
    i=$((i + 1))
    local a=${ours//\{in\}/$file} b=${peer//\{in\}/$file}
    hyperfine -N -i -w 3 -r "$runs" --export-json "$work/$name-$i.json" \
      "${a//\{out\}/$work/ours.png}" "${b//\{out\}/$work/peer.png}" >/dev/null 2>&1
  done
  python3 - "$name" "$work"/"$name"-*.json <<'PY'
import json, statistics, sys
name, files = sys.argv[1], sys.argv[2:]
ours, peer, ours_min, peer_min = [], [], [], []
for f in files:
    results = json.load(open(f))["results"]
    ours.append(results[0]["median"]); peer.append(results[1]["median"])
    ours_min.append(results[0]["min"]); peer_min.append(results[1]["min"])
ratios = sorted(o / p for o, p in zip(ours, peer))
print(f"{name}: {len(files)} files; median per file: ours {statistics.median(ours)*1e3:.1f} ms, "
      f"peer {statistics.median(peer)*1e3:.1f} ms, ratio of medians {statistics.median(ours)/statistics.median(peer):.2f}x; "
      f"per-file ratios {ratios[0]:.2f}x .. {statistics.median(ratios):.2f}x (median) .. {ratios[-1]:.2f}x")
# On a busy machine the fastest runs say more about the programs than the medians do.
print(f"{name}: fastest runs, median per file: ours {statistics.median(ours_min)*1e3:.1f} ms, "
      f"peer {statistics.median(peer_min)*1e3:.1f} ms, ratio {statistics.median(ours_min)/statistics.median(peer_min):.2f}x")
PY
}

# The drawable metafiles (the bad__ ones are refused by both).
mapfile -t metafiles < <(ls "$corpus"/wmf/*.wmf | grep -v /bad__)
mapfile -t bitmaps < <(ls "$corpus"/bmpsuite/g/*.bmp)
pairs metafiles "$render {in} {out}" "wmf2gd -t png -o {out} {in}" "${metafiles[@]}"
pairs thumbnails "$render --thumbnail 128 {in} {out}" "gdk-pixbuf-thumbnailer -s 128 {in} {out}" "${bitmaps[@]}"

# 300 files, the corpora's pictures over and over under names of their own.
mkdir -p "$work/in" "$work/out"
all=("${metafiles[@]}" "${bitmaps[@]}")
for i in $(seq 1 300); do
  src=${all[$(((i - 1) % ${#all[@]}))]}
  ln -s "$src" "$work/in/$i.${src##*.}"
done
printf '%s\n' "$work"/in/* >"$work/list"
cat >"$work/singles.sh" <<SH
while read -r f; do "$render" --thumbnail 128 "\$f" "$work/out/single.png" || true; done <"$work/list"
SH
hyperfine -w 1 -r 5 --export-json "$work/batch.json" \
  "xargs -a $work/list $render --thumbnail 128 --to $work/out" "bash $work/singles.sh" >/dev/null 2>&1
python3 - "$work/batch.json" <<'PY'
import json, sys
batch, singles = (r["median"] for r in json.load(open(sys.argv[1]))["results"])
print(f"batch: 300 files in one process {batch*1e3:.0f} ms, 300 single runs {singles*1e3:.0f} ms, "
      f"ratio {batch/singles:.2f}")
PY
