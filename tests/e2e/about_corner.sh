#!/usr/bin/env bash
# "&About" puts the About window's outer frame in the screen's top-left corner, when it is new and again
# after the user has moved it; "Why not?" then shows the support window centred.
. "$(dirname "$0")/lib.sh"

# client ID: the client area's top-left corner on the screen, "x y".
client() { xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}'; }
# click_at ID X Y: a real mouse click at a point of the window's client area, in pixels.
click_at() {
  local cx cy
  read -r cx cy < <(client "$1")
  xdotool mousemove $((cx + $2)) $((cy + $3)) sleep 0.1 click 1
}
# in_corner ID: the outer frame's top-left corner within a pixel of the screen's, waiting up to 15 s.
in_corner() {
  local i x y w h
  for i in $(seq 1 300); do
    read -r x y w h < <(frame "$1")
    [ "${x#-}" -le 1 ] && [ "${y#-}" -le 1 ] && return 0
    sleep 0.05
  done
  echo "outer frame at $x,$y" >&2
  return 1
}

start "$ORVANE"
main=$(window_of "$pid" " Orvane : Windows' Images Viewer")
xdotool windowactivate --sync "$main"
click_at "$main" 236 24 # "&About"
about=$(window_of "$pid" "About Orvane by Tesmar...")
in_corner "$about" || fail "a new About window is not in the corner"

xdotool windowmove --sync "$about" 400 300
read -r x y _ _ < <(frame "$about")
[ "$x" -gt 100 ] || fail "the About window did not move away (at $x,$y)"
xdotool windowactivate --sync "$main"
click_at "$main" 236 24
in_corner "$about" || fail "a moved About window did not come back to the corner"
[ "$(xdotool search --all --onlyvisible --pid "$pid" --name "About Orvane" | wc -l)" = 1 ] ||
  fail "more than one About window"

click_at "$about" 108 236 # "Why not?"
support=$(window_of "$pid" "Why not pay a little money if you like this program?")
sleep 0.2
read -r x y w h < <(frame "$support")
echo "support window's outer frame: $x $y $w $h"
centred "$x" "$y" "$w" "$h" || fail "the support window is not centred"
echo ok
