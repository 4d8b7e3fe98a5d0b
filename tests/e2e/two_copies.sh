#!/usr/bin/env bash
# Two copies run side by side, each with its own windows; ending one leaves the other running.
. "$(dirname "$0")/lib.sh"
title=" Orvane : Windows' Images Viewer"

start "$ORVANE"
first=$pid
a=$(window_of "$first" "$title")
start "$ORVANE"
second=$pid
b=$(window_of "$second" "$title")
[ "$a" != "$b" ] || fail "one window for two copies"
sleep 0.3
kill -0 "$first" 2>/dev/null && kill -0 "$second" 2>/dev/null || fail "a copy ended on its own"

xdotool windowactivate --sync "$a" key alt+e
ends_within "$first" 5 || fail "Alt+E did not end the first copy"
sleep 0.3
kill -0 "$second" 2>/dev/null || fail "the second copy ended with the first"
xdotool search --all --onlyvisible --pid "$second" --name "$title" >/dev/null || fail "the second copy lost its window"

# Closed through its frame (the window manager's Alt+F4), the main window goes, and with no other window
# shown the program ends.
xdotool windowactivate --sync "$b" key alt+F4
ends_within "$second" 5 || fail "closing the last shown window did not end the program"
echo ok
