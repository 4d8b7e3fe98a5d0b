#!/usr/bin/env bash
# "&Exit" with the main, About, support and view windows all open ends the program with all of them.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/preview_lib.sh"
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
cp "$(dirname "$0")/../../assets/portrait.dib" "$work/"
folder=$(cd "$work" && pwd -P)

open_in "$work"
select_first
press alt+v
window_of "$pid" "^$folder/portrait\\.dib\$" >/dev/null
press alt+a
about=$(window_of "$pid" "About Orvane by Tesmar...")
# The focus is on the portrait; Enter presses the window's default button, "Why not?".
xdotool windowactivate --sync "$about" key Return
window_of "$pid" "Why not pay a little money if you like this program?" >/dev/null
shown=$(xdotool search --all --onlyvisible --pid "$pid" --name "" 2>/dev/null | wc -l)
[ "$shown" = 4 ] || fail "$shown windows shown, not four"

press alt+e
ends_within "$pid" 5 || fail "\"&Exit\" did not end the program"
[ "$status" = 0 ] || fail "exit status $status"
echo ok
