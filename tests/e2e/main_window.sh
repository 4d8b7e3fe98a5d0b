#!/usr/bin/env bash
# The main window opens centred (its outer frame), cannot be resized, and Alt+E ends the program.
. "$(dirname "$0")/lib.sh"
title=" Orvane : Windows' Images Viewer"

start "$ORVANE"
id=$(window_of "$pid" "$title")
[ "$(xdotool getwindowname "$id")" = "$title" ] || fail "title is \"$(xdotool getwindowname "$id")\""
read -r x y w h < <(frame "$id")
echo "outer frame: $x $y $w $h"
centred "$x" "$y" "$w" "$h" || fail "frame $x,$y ${w}x$h is not centred"
[ "$w" -gt 345 ] && [ "$h" -gt 304 ] || fail "the frame adds nothing to the 345 x 304 client area"

# The window manager is told that the size is fixed, and a request to resize changes nothing.
hints=$(xprop -id "$id" WM_NORMAL_HINTS)
# Placed there before it was first mapped, not moved there afterwards: the position it asked for when it
# was mapped is where its client area stands.
client=$(xwininfo -id "$id")
cx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$client")
cy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$client")
grep -q "user specified location: $cx, $cy" <<<"$hints" || fail "asked for another place: $hints"
grep -q "minimum size: 345 by 304" <<<"$hints" && grep -q "maximum size: 345 by 304" <<<"$hints" ||
  fail "size hints: $hints"
xdotool windowsize "$id" 600 500
sleep 0.3
read -r _ _ w2 h2 < <(frame "$id")
[ "$w2" = "$w" ] && [ "$h2" = "$h" ] || fail "resized to ${w2}x$h2"

# The class the desktop entry names, so that the desktop knows the window for Orvane's.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$0")/../../desktop/org.orvane.Orvane.desktop")
class=$(xprop -id "$id" WM_CLASS)
[ "$class" = "WM_CLASS(STRING) = \"orvane\", \"$wm_class\"" ] || fail "$class, not $wm_class"

# The support window was made at start-up, and stays hidden.
support=$(xdotool search --all --pid "$pid" --name "Why not pay a little money" | head -1)
[ -n "$support" ] || fail "no support window was made"
xwininfo -id "$support" | grep -q "Map State: IsUnMapped" || fail "the support window is on the screen"

xdotool windowactivate --sync "$id" key alt+e
ends_within "$pid" 5 || fail "Alt+E did not end the program"
[ "$status" = 0 ] || fail "exit status $status"
echo ok
