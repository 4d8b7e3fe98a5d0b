#!/usr/bin/env bash
# Under a window manager that honours the frame hints (metacity; openbox draws every button whatever they say),
# the title bars offer what each window's settings allow: the main window closes and minimises but does not
# maximise, the About window offers none of the three, the support window closes only.
set -euo pipefail
here=$(dirname "$0")
. "$here/../../scripts/display.sh"
command -v metacity >/dev/null || { echo "no metacity: skipped"; exit 77; }
orvane_start_display metacity
. "$here/lib.sh"
trap 'e2e_cleanup; orvane_stop_display' EXIT

# allows ID: the window manager's allowed actions of the window, short names, one a line, waiting until it
# has published them.
allows() {
  local i out
  for i in $(seq 1 300); do
    out=$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | sed -n 's/.*= //p')
    [ -n "$out" ] && break
    sleep 0.05
  done
  [ -n "$out" ] || fail "window $1 has no _NET_WM_ALLOWED_ACTIONS"
  tr -d ' ' <<<"$out" | tr ',' '\n' | sed 's/^_NET_WM_ACTION_//'
}
# check NAME ID ALLOWED... -- REFUSED...: each action allowed or refused as listed.
check() {
  local name=$1 id=$2 actions a
  shift 2
  actions=$(allows "$id")
  grep -qx MOVE <<<"$actions" || fail "the $name window cannot even be moved: $actions"
  while [ "$1" != -- ]; do
    grep -qx "$1" <<<"$actions" || fail "the $name window does not allow $1: $(tr '\n' ' ' <<<"$actions")"
    shift
  done
  shift
  for a in "$@"; do
    ! grep -qx "$a" <<<"$actions" || fail "the $name window allows $a"
  done
}

start "$ORVANE"
main=$(window_of "$pid" " Orvane : Windows' Images Viewer")
check main "$main" CLOSE MINIMIZE -- MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE
xdotool windowactivate --sync "$main" key --clearmodifiers alt+a
about=$(window_of "$pid" "About Orvane by Tesmar...")
check About "$about" -- CLOSE MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE
# Enter presses "Why not?", the About window's default button.
xdotool windowactivate --sync "$about" key Return
support=$(window_of "$pid" "Why not pay a little money if you like this program?")
check support "$support" CLOSE -- MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE
xdotool windowactivate --sync "$main" key --clearmodifiers alt+e
ends_within "$pid" 5 || fail "Alt+E did not end the program"
echo ok
