#!/usr/bin/env bash
# The main window as a user first sees it, frame included, saved to $ORVANE_SCREENSHOT_TO when it is set (as
# scripts/screenshot sets it, for the README's picture), else to $ORVANE_SCREENSHOT in the build folder.
. "$(dirname "$0")/lib.sh"
out=${ORVANE_SCREENSHOT_TO:-${ORVANE_SCREENSHOT:?}}

# Started in a folder of the program's own pictures, so the lists show what a user would see.
folder=$(mktemp -d)/Pictures
mkdir -p "$folder"
cp "$(dirname "$0")"/../../assets/*.ico "$(dirname "$0")"/../../assets/*.dib "$folder"/
cd "$folder"
start "$ORVANE"
id=$(window_of "$pid" " Orvane : Windows' Images Viewer")
sleep 0.3 # the first paint
read -r x y w h < <(frame "$id")
"$GRAB_SCREEN" "$x" "$y" "$w" "$h" "$out" || fail "could not grab the screen"
[ "$(head -c 8 "$out" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$out is not a PNG file"
echo "wrote $out"
