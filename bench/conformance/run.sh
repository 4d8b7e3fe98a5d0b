#!/usr/bin/env bash
# The second reference. Each shared metafile (../shared/corpus/wmf, LibreOffice's rendering beside it) and each
# hand-made one (conformance_fixtures) is drawn by orvane-render and by Wine's GDI
# (../shared/tools/gdi-reference/play) at one size, and scored by the conformance test's own measure
# (tests/pictures/wmf/similarity.h: 0 the same picture, 1 nothing in common; alike at 0.30 or less):
#   file   size   Orvane~LibreOffice   Orvane~GDI   LibreOffice~GDI   (and, for a hand-made file, SVG~PNG PDF~PNG)
# A shared file is drawn at its LibreOffice rendering's size, a hand-made one at Orvane's natural size.
# GDI is a reference for geometry, mapping, pens, brushes, ROPs, clipping and bitmaps, not for text.
# Run by hand (not by ctest): bench/conformance/run.sh [BUILD_DIR] [OUT_DIR]; ORVANE_RENDER=PATH scores another
# orvane-render (an older build) with this build's tools, ORVANE_SHARED=DIR finds ../shared from a worktree.
# Needs `scripts/install-deps --bench`.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build/main}")
out=${2:-}
render=${ORVANE_RENDER:-$build/bin/orvane-render}
likeness=$build/bin/conformance_likeness
shared=${ORVANE_SHARED:-$root/../shared} # the corpus and the GDI player, beside the repository
corpus=$shared/corpus/wmf
gdi=$shared/tools/gdi-reference/play
for tool in "$render" "$likeness" "$build/bin/conformance_fixtures"; do
  [ -x "$tool" ] || { echo "missing $tool: build the tree first" >&2; exit 1; }
done
for tool in /usr/lib/wine/wine64 x86_64-w64-mingw32-gcc convert-im6.q16 rsvg-convert pdftoppm; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps --bench" >&2; exit 1; }
done
[ -x "$gdi" ] || { echo "missing $gdi" >&2; exit 1; }
if [ -z "$out" ]; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$out/made"
"$build/bin/conformance_fixtures" "$out/made"

score() { "$likeness" "$1" "$2" 2>/dev/null || true; }
size_of() { identify -format '%w %h\n' "$1"; }
alike() { awk -v s="$1" 'BEGIN { exit !(s != "" && s + 0 <= 0.30 && s ~ /^[0-9.]+$/) }'; }

files=0 like_lo=0 like_gdi=0 like_one=0
printf '%-34s %-10s %-7s %-7s %-7s %s\n' file size ~LO ~GDI LO~GDI "svg pdf"
for wmf in "$corpus"/*.wmf "$out"/made/*.wmf; do
  name=$(basename "$wmf" .wmf)
  ref=${wmf%.wmf}.png
  [ "$wmf" != "${wmf#"$out"/made/}" ] && ref=
  [ -n "$ref" ] && [ ! -f "$ref" ] && continue # no LibreOffice rendering: a file it cannot show
  if [ -n "$ref" ]; then
    read -r w h < <(size_of "$ref")
    "$render" "$wmf" "$out/$name.ours.png" --size "${w}x$h" >/dev/null 2>&1 || true
  else
    "$render" "$wmf" "$out/$name.ours.png" >/dev/null 2>&1 || true
    read -r w h < <(size_of "$out/$name.ours.png")
  fi
  "$gdi" "$wmf" "$out/$name.gdi.png" "$w" "$h" >/dev/null 2>&1 || true
  lo='-' lo_gdi='-' formats=''
  [ -n "$ref" ] && lo=$(score "$out/$name.ours.png" "$ref") && lo_gdi=$(score "$ref" "$out/$name.gdi.png")
  vs_gdi=$(score "$out/$name.ours.png" "$out/$name.gdi.png")
  if [ -z "$ref" ]; then # the vector outputs drawn back into pixels, against the PNG
    "$render" "$wmf" "$out/$name.svg" >/dev/null 2>&1 && rsvg-convert -w "$w" -h "$h" -o "$out/$name.svg.png" "$out/$name.svg"
    "$render" "$wmf" "$out/$name.pdf" >/dev/null 2>&1 &&
      pdftoppm -png -singlefile -r 96 -scale-to-x "$w" -scale-to-y "$h" "$out/$name.pdf" "$out/$name.pdf"
    formats="$(score "$out/$name.svg.png" "$out/$name.ours.png") $(score "$out/$name.pdf.png" "$out/$name.ours.png")"
  fi
  printf '%-34s %-10s %-7s %-7s %-7s %s\n' "$name" "${w}x$h" "$lo" "$vs_gdi" "$lo_gdi" "$formats"
  if [ -n "$ref" ]; then
    files=$((files + 1))
    a=0 b=0
    alike "$lo" && a=1 && like_lo=$((like_lo + 1))
    alike "$vs_gdi" && b=1 && like_gdi=$((like_gdi + 1))
    [ $((a + b)) -gt 0 ] && like_one=$((like_one + 1))
  fi
done
echo "shared files: $files; alike LibreOffice $like_lo, alike GDI $like_gdi, alike at least one $like_one"
