#!/usr/bin/env bash
# Enter presses the focused push button, as on Windows: Tab from "&View" through "Pain&t" and "&About" to
# "&Exit", then Enter, ends the program.
. "$(dirname "$0")/lib.sh"

start "$ORVANE"
id=$(window_of "$pid" " Orvane : Windows' Images Viewer")
xdotool windowactivate --sync "$id"
sleep 0.2
xdotool key --clearmodifiers Tab Tab Tab
sleep 0.2
kill -0 "$pid" 2>/dev/null || fail "Tab ended the program"
xdotool key --clearmodifiers Return
ends_within "$pid" 5 || fail "Enter on \"&Exit\" did not end the program"
[ "$status" = 0 ] || fail "exit status $status"
echo ok
