#!/usr/bin/env bash
# The window never waits for a picture: with a slow metafile being drawn for the previews and the view
# window, "&About" opens within a second, and a click on another file previews that file, which stays in the
# preview once the slow drawing is done.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/preview_lib.sh"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
# Seconds of filling at the preview's size and again at its natural size for the view window; a drawing
# budget may cut each to about a second, still far more than the About window may take.
$py "$(dirname "$0")/preview_pictures.py" slow "$work"
folder=$(cd "$work" && pwd -P)

client() { xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}'; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# image1_colour: the colour at the middle of Image1 (client 160, 56, 169 x 161) as "rrggbb".
image1_colour() {
  local cx cy
  read -r cx cy < <(client "$main")
  "$GRAB_SCREEN" $((cx + 244)) $((cy + 136)) 1 1 "$work/shot.ppm"
  tail -c 3 "$work/shot.ppm" | od -An -tx1 | tr -d ' \n'
}

open_in "$work"
select_first # a.wmf, the slow one
press alt+v  # drawn again for the view window
before=$(now_ms)
press alt+a
about=$(window_of "$pid" "About Orvane by Tesmar...")
took=$(($(now_ms) - before))
[ "$took" -lt 1000 ] || fail "the About window took $took ms to open while a picture was drawn"

# The second row (13 pixels below the first): b.bmp, all blue.
xdotool windowactivate --sync "$main"
xdotool mousemove --window "$main" 60 110 click 1
for i in $(seq 1 300); do
  [ "$(image1_colour)" = 0000ff ] && break
  sleep 0.05
done
[ "$(image1_colour)" = 0000ff ] || fail "Image1 shows $(image1_colour), not the file clicked"
# The slow drawing ends with the view window; the preview still shows the file clicked last.
window_of "$pid" "^$folder/a\\.wmf\$" >/dev/null
sleep 0.3
[ "$(image1_colour)" = 0000ff ] || fail "the slow picture replaced the preview of the file clicked after it"
[ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name '^Orvane$' 2>/dev/null)" ] ||
  fail "a message box came up"
echo "About opened in $took ms"
end_program
echo ok
