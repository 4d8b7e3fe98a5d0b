#!/usr/bin/env bash
# "&Copy" pressed right after a large bitmap is selected, while it still loads, copies that bitmap once it is
# there, not the picture selected before it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/preview_lib.sh"
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
/usr/bin/python3 "$(dirname "$0")/preview_pictures.py" large "$work"

open_in "$work"
select_first # a.bmp, 4 x 4
xclip -selection clipboard </dev/null
# The second row, b.bmp (8000 x 6000), and at once Alt+C.
xdotool windowactivate --sync "$main" mousemove --window "$main" 60 110 click 1 key --clearmodifiers alt+c
targets_with image/bmp >/dev/null
# The width in the BMP file's info header (bytes 18 to 21, little-endian).
# (xclip is cut off once the header is read.)
width=$({ xclip -selection clipboard -o -t image/bmp || true; } | head -c 22 | tail -c 4 | od -An -tu4 | tr -d ' ')
[ "$width" = 8000 ] || fail "the clipboard holds a bitmap $width pixels wide, not the 8000 of the one selected"
no_box
end_program
[ "$status" = 0 ] || fail "exit status $status"
echo ok
