#!/usr/bin/env bash
# At twice the scale, on a 2560 x 1600 screen of its own, the windows stand where they do at scale 1, to the
# device pixel: the main window and the support window centred, the About window in the corner (new, and back
# there after the user moved it), the view window's client area at its stored place and size. Qt's logical
# pixels are two device pixels here and openbox's frame edges an odd number of them, so a place that only
# counts in logical pixels misses the centre by a device pixel or two. Once with QT_SCALE_FACTOR, once with
# QT_SCREEN_SCALE_FACTORS.
set -euo pipefail
here=$(dirname "$0")
. "$here/../../scripts/display.sh"
orvane_start_display openbox 2560x1600
. "$here/lib.sh"
. "$here/preview_lib.sh"
work=$(mktemp -d)
trap 'e2e_cleanup; orvane_stop_display; rm -rf "$work"' EXIT
python3 "$here/preview_pictures.py" pictures "$work"
folder=$(cd "$work" && pwd -P)
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR

# client ID: the client area "x y width height" on the screen, in device pixels.
client() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
# in_corner ID: the outer frame's top-left corner within a device pixel of the screen's, waiting up to 15 s.
in_corner() {
  local i x y
  for i in $(seq 1 300); do
    read -r x y _ _ < <(frame "$1")
    [ "${x#-}" -le 1 ] && [ "${y#-}" -le 1 ] && return 0
    sleep 0.05
  done
  echo "outer frame at $x,$y" >&2
  return 1
}
# check_centred NAME ID: the outer frame's margins on each axis differ by at most one device pixel.
check_centred() {
  local x y w h
  read -r x y w h < <(frame "$2")
  echo "$scaling: the $1 window's outer frame: $x $y $w $h"
  centred "$x" "$y" "$w" "$h" || fail "$scaling: the $1 window's frame $x,$y ${w}x$h is not centred on $(screen_size)"
}

for scaling in QT_SCALE_FACTOR=2 QT_SCREEN_SCALE_FACTORS=2; do
  export "${scaling?}"
  open_in "$work"
  # The 345 x 304 client area, twice over: the program runs at scale 2.
  read -r _ _ w h < <(client "$main")
  [ "$w $h" = "690 608" ] || fail "$scaling: the main window's client area is ${w}x$h, not at scale 2"
  check_centred main "$main"

  # The first file's row of File1 (24, 88 logical pixels in the client area), before another window covers
  # it, then "&View"; the stored client area is 4365, 3045, 5130 x 4020 twips: 291, 203, 342 x 268 logical
  # pixels.
  xdotool mousemove --window "$main" 120 194 click 1
  sleep 0.3
  press alt+v
  view=$(window_of "$pid" "^$folder/1\\.bmp\$")
  [ "$(client "$view")" = "582 406 684 536" ] || fail "$scaling: the view's client area is $(client "$view")"

  press alt+a
  about=$(window_of "$pid" "About Orvane by Tesmar...")
  in_corner "$about" || fail "$scaling: a new About window is not in the corner"
  xdotool windowmove --sync "$about" 401 301
  read -r x y _ _ < <(frame "$about")
  [ "$x" -gt 100 ] || fail "$scaling: the About window did not move away (at $x,$y)"
  press alt+a
  in_corner "$about" || fail "$scaling: a moved About window did not come back to the corner"

  # Enter presses "Why not?", the About window's default button.
  xdotool windowactivate --sync "$about" key --clearmodifiers Return
  support=$(window_of "$pid" "Why not pay a little money if you like this program?")
  sleep 0.2
  check_centred support "$support"

  end_program
  unset "${scaling%%=*}"
done
echo ok
