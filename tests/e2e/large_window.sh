#!/usr/bin/env bash
# A window larger than the screen is centred all the same: negative edges, equal overhang.
. "$(dirname "$0")/lib.sh"

start "$LARGE_WINDOW"
id=$(window_of "$pid" "Larger than the screen")
read -r x y w h < <(frame "$id")
echo "outer frame: $x $y $w $h"
[ "$x" -lt 0 ] && [ "$y" -lt 0 ] || fail "edges $x,$y are not negative"
centred "$x" "$y" "$w" "$h" || fail "frame $x,$y ${w}x$h does not overhang equally"
echo ok
