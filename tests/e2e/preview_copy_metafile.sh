#!/usr/bin/env bash
# "&Copy" of a metafile with "Metafile" chosen, read back from another program: all three names give the
# metafile's own bytes, with a PNG of it beside them.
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
for t in image/x-wmf 'application/x-openoffice-wmf;windows_formatname="Image WMF"' image/png; do
  grep -qxF "$t" <<<"$targets" || fail "CF_METAFILEPICT offers no $t: $targets"
done
for t in image/wmf image/x-wmf 'application/x-openoffice-wmf;windows_formatname="Image WMF"'; do
  xclip -selection clipboard -o -t "$t" >"$work/out.wmf"
  cmp "$work/out.wmf" "$work/4.wmf" || fail "$t is not the metafile"
done
end_program
echo ok
