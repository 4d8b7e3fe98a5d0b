#!/usr/bin/env bash
# A file clicked, then "&View": the view window comes up at its stored place and size, titled with the path,
# and a second "&View" replaces it with a fresh one there even after the user moved it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/preview_lib.sh"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
$py "$(dirname "$0")/preview_pictures.py" pictures "$work"
folder=$(cd "$work" && pwd -P)

open_in "$work"
select_first
no_box
press alt+v
view=$(window_of "$pid" "^$folder/1\\.bmp\$")
client() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'; }
# The stored client area: 4365, 3045, 5130 x 4020 twips.
[ "$(client "$view")" = "291 203 342 268" ] || fail "the view's client area is $(client "$view")"

xdotool windowmove "$view" 600 500
xdotool windowsize "$view" 200 150
sleep 0.3
press alt+v
sleep 0.5
xwininfo -id "$view" >/dev/null 2>&1 && fail "the first view window is still there"
second=$(window_of "$pid" "^$folder/1\\.bmp\$")
[ "$(client "$second")" = "291 203 342 268" ] || fail "the second view's client area is $(client "$second")"
end_program
echo ok
