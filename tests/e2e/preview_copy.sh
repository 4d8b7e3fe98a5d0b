#!/usr/bin/env bash
# "&Copy" read back from another program: the targets each format offers, the DIB byte for byte, and the
# refusal of icons that leaves the clipboard alone.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/preview_lib.sh"
command -v xclip >/dev/null || { echo "no xclip: skipped"; exit 77; }
py=/usr/bin/python3
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
$py "$(dirname "$0")/preview_pictures.py" pictures "$work"

# No type chosen yet: CF_BITMAP, Qt's image targets, PNG and BMP among them.
open_in "$work"
select_first
no_box
press alt+c
targets=$(targets_with image/png)
grep -qxF image/bmp <<<"$targets" || fail "CF_BITMAP offers no image/bmp: $targets"
xclip -selection clipboard -o -t image/png >"$work/out.png"
[ "$(head -c 8 "$work/out.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "image/png is not a PNG"
end_program

# "Dev. Indep. Bitmap": CF_DIB; the BMP is the .dib file itself, byte for byte.
open_in "$work" d
select_first
no_box
press alt+c
targets=$(targets_with image/bmp)
grep -qxF image/png <<<"$targets" || fail "CF_DIB offers no image/png: $targets"
xclip -selection clipboard -o -t image/bmp >"$work/out.bmp"
cmp "$work/out.bmp" "$work/2.dib" || fail "image/bmp is not the file's DIB"
end_program

# "Icon": refused with the message, and the clipboard keeps what another program put there.
xclip -quiet -selection clipboard -i <<<"kept" >/dev/null 2>&1 &
e2e_pids+=($!)
sleep 0.2
open_in "$work" i
select_first
no_box
press alt+c
box=$(window_of "$pid" "^Sorry :\\($")
[ "$(xclip -selection clipboard -o)" = kept ] || fail "the refused copy changed the clipboard"
xdotool windowactivate --sync "$box" key Return
end_program
echo ok
