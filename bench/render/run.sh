#!/usr/bin/env bash
# Whole-process timings of orvane-render against the yardsticks, each pair measured together per file:
#   metafiles   orvane-render IN OUT.png            vs  wmf2gd -t png -o OUT.png IN   (shared metafiles)
#               and again with orvane-render drawing at the size wmf2gd drew
#   thumbnails  orvane-render --thumbnail 128 ...   vs  gdk-pixbuf-thumbnailer -s 128 (BMP Suite good files)
#   batch       one orvane-render --to over 300 files  vs  300 single runs of it
# Run by hand (not by ctest): bench/render/run.sh [BUILD_DIR] [RUNS]. Needs `scripts/install-deps --bench`.
# Both sides run pinned to the same two cores (CORES, by default the machine's last two), alternating in
# rounds of a few runs each, so that a busy machine slows both alike; ORVANE_CORPUS names the shared files
# when they are not beside the checkout.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build/main}")
runs=${2:-20}
render="$build/bin/orvane-render"
corpus=${ORVANE_CORPUS:-$root/../shared/corpus}
cores=${CORES:-$(($(nproc) - 2)),$(($(nproc) - 1))}
rounds=4
declare -A peer_size # per metafile, the size wmf2gd draws it at (for {size})
for tool in hyperfine wmf2gd gdk-pixbuf-thumbnailer; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps --bench" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Per file, both commands in one hyperfine run per round (its runs split over the rounds, the two sides
# taking turns), pinned; then the medians over the files and their ratio.
pairs() { # NAME OURS PEER FILE...: OURS and PEER are templates with {in} and {out}
  local name=$1 ours=$2 peer=$3 i=0 round
  shift 3
  for file in "$@"; do
    i=$((i + 1))
    local a=${ours//\{in\}/$file} b=${peer//\{in\}/$file}
    a=${a//\{size\}/${peer_size[$file]:-}}
    for round in $(seq 1 $rounds); do
      local first="${a//\{out\}/$work/ours.png}" second="${b//\{out\}/$work/peer.png}"
      # Who goes first alternates too.
      [ $((round % 2)) -eq 0 ] && { local t=$first; first=$second; second=$t; }
      taskset -c "$cores" hyperfine -N -i -w 2 -r $(((runs + rounds - 1) / rounds)) \
        --export-json "$work/$name-$i-$round.json" "$first" "$second" >/dev/null 2>&1
    done
  done
  python3 - "$name" "$render" "$work" "$i" "$rounds" <<'PY'
import json, statistics, sys
name, render, work, count, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
ours, peer, ours_min, peer_min = [], [], [], []
for i in range(1, count + 1):
    times = {True: [], False: []}
    for r in range(1, rounds + 1):
        for result in json.load(open(f"{work}/{name}-{i}-{r}.json"))["results"]:
            times[result["command"].startswith(render)] += result["times"]
    ours.append(statistics.median(times[True])); peer.append(statistics.median(times[False]))
    ours_min.append(min(times[True])); peer_min.append(min(times[False]))
ratios = sorted(o / p for o, p in zip(ours, peer))
print(f"{name}: {count} files; median per file: ours {statistics.median(ours)*1e3:.1f} ms, "
      f"peer {statistics.median(peer)*1e3:.1f} ms, ratio of medians {statistics.median(ours)/statistics.median(peer):.2f}x; "
      f"per-file ratios {ratios[0]:.2f}x .. {statistics.median(ratios):.2f}x (median) .. {ratios[-1]:.2f}x, "
      f"{sum(r > 1 for r in ratios)} above 1.0x")
# On a busy machine the fastest runs say more about the programs than the medians do.
print(f"{name}: fastest runs, median per file: ours {statistics.median(ours_min)*1e3:.1f} ms, "
      f"peer {statistics.median(peer_min)*1e3:.1f} ms, ratio {statistics.median(ours_min)/statistics.median(peer_min):.2f}x")
PY
}

# The drawable metafiles (the bad__ ones are refused by both).
mapfile -t metafiles < <(ls "$corpus"/wmf/*.wmf | grep -v /bad__)
mapfile -t bitmaps < <(ls "$corpus"/bmpsuite/g/*.bmp)
pairs metafiles "$render {in} {out}" "wmf2gd -t png -o {out} {in}" "${metafiles[@]}"
# wmf2gd draws some files smaller than their own size says (a 794 x 1123 page at 362 x 512): the same again
# with ours drawing at wmf2gd's size, pixel for pixel the same work.
for file in "${metafiles[@]}"; do
  wmf2gd -t png -o "$work/size.png" "$file" >/dev/null 2>&1
  peer_size[$file]=$(python3 -c 'import struct,sys; w,h=struct.unpack(">II",open(sys.argv[1],"rb").read()[16:24]); print(f"{w}x{h}")' "$work/size.png")
done
pairs metafiles_at_wmf2gd_size "$render --size {size} {in} {out}" "wmf2gd -t png -o {out} {in}" "${metafiles[@]}"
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
taskset -c "$cores" hyperfine -w 1 -r 5 --export-json "$work/batch.json" \
  "xargs -a $work/list $render --thumbnail 128 --to $work/out" "bash $work/singles.sh" >/dev/null 2>&1
python3 - "$work/batch.json" <<'PY'
import json, sys
batch, singles = (r["median"] for r in json.load(open(sys.argv[1]))["results"])
print(f"batch: 300 files in one process {batch*1e3:.0f} ms, 300 single runs {singles*1e3:.0f} ms, "
      f"ratio {batch/singles:.2f}")
PY
