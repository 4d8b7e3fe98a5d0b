#!/usr/bin/env bash
# Browsing in the real program, driven by keys and clicks and read back as assistive technology reads it:
# the type filter narrows the file list and "Icon" checks the icon-size box; a folder opens by Enter or
# double click and the file list follows; a folder that has gone is reported in a message box and the
# lists stay; Alt+E ends the program.
. "$(dirname "$0")/lib.sh"
# The reader runs on Debian's own python3, which has the AT-SPI bindings.
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "no python3-pyatspi: skipped"; exit 77; }

tree=$(mktemp -d)
trap 'rm -rf "$tree"; e2e_cleanup' EXIT
start="$tree/start"
mkdir -p "$start/Sub" "$start/gone"
for name in a.bmp B.BMP c.ico d.wmf e.dib notes.txt .hidden.bmp Sub/s.bmp Sub/t.ico; do : >"$start/$name"; done
: >"$start/$(printf '\xff').bmp" # a name that is not UTF-8

# A private session bus with the accessibility bus on it, so the user's own never come in.
export XDG_RUNTIME_DIR="$tree/runtime" XDG_CONFIG_HOME="$tree/config"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/browsing_check.py" "$ORVANE" "$start"
