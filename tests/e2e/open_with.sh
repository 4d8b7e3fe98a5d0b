#!/usr/bin/env bash
# The real program read back as assistive technology reads it: "orvane FILE" from another folder (a path and
# a file:// URI) shows FILE's path and selects it; a file that does not exist, and one whose 4 KB path fills
# a message box, are reported in a box that stays within the screen; a click low in Check1's box toggles it;
# opening the folder list's own row once the folder has gone moves the lists to the nearest folder left.
. "$(dirname "$0")/lib.sh"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "no python3-pyatspi: skipped"; exit 77; }

tree=$(mktemp -d)
trap 'rm -rf "$tree"; e2e_cleanup' EXIT
tree=$(cd "$tree" && pwd -P)
mkdir -p "$tree/pictures" "$tree/elsewhere" "$tree/vanish/inner"
cp "$(dirname "$0")/../../assets/portrait.dib" "$tree/pictures/portrait.dib"
cp "$(dirname "$0")/../../assets/portrait.dib" "$tree/pictures/a b.dib"
: >"$tree/kept.bmp"

export XDG_RUNTIME_DIR="$tree/runtime" XDG_CONFIG_HOME="$tree/config"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/open_with_check.py" "$ORVANE" "$tree"
