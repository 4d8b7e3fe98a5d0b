#!/usr/bin/env bash
# "&Copy" of a metafile with "Metafile" chosen, read back from another program: all three names give the
# metafile's own bytes, with a PNG and an SVG of it beside them, the SVG's text as text.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/preview_lib.sh"
command -v xclip >/dev/null || { echo "no xclip: skipped"; exit 77; }
py=/usr/bin/python3
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
$py "$(dirname "$0")/preview_pictures.py" pictures "$work"

# "Metafile": CF_METAFILEPICT; all three names give the metafile's own bytes.
open_in "$work" m
select_first
no_box
press alt+c
targets=$(targets_with image/wmf)
for t in image/x-wmf 'application/x-openoffice-wmf;windows_formatname="Image WMF"' image/png image/svg+xml; do
  grep -qxF "$t" <<<"$targets" || fail "CF_METAFILEPICT offers no $t: $targets"
done
for t in image/wmf image/x-wmf 'application/x-openoffice-wmf;windows_formatname="Image WMF"'; do
  xclip -selection clipboard -o -t "$t" >"$work/out.wmf"
  cmp "$work/out.wmf" "$work/4.wmf" || fail "$t is not the metafile"
done
# The SVG is the drawing at its natural size (120 x 80), readable by an SVG renderer.
xclip -selection clipboard -o -t image/svg+xml >"$work/out.svg"
grep -q "<svg" "$work/out.svg" || fail "image/svg+xml is not an SVG: $(head -c 80 "$work/out.svg")"
# Its text stays text.
grep -q '<text[^>]*>Orvane</text>' "$work/out.svg" || fail "the SVG holds no <text> of the word: $(cat "$work/out.svg")"
if command -v rsvg-convert >/dev/null; then
  rsvg-convert "$work/out.svg" -o "$work/svg.png" || fail "rsvg-convert cannot read the SVG"
  size=$(od -An -tu1 -j16 -N8 "$work/svg.png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
  [ "$size" = 120x80 ] || fail "the SVG draws at $size, not 120x80"
fi
end_program
echo ok
