#!/usr/bin/env bash
# window_managers.sh openbox|metacity|mutter: under each window manager (metacity and mutter with every
# title-bar button shown, mutter as GNOME runs it: headless, over XWayland), the About and support windows'
# title bars offer what their settings allow where the manager honours the hints (openbox ignores them for
# minimise and maximise and offers close to every window), the About window's close command works where it
# is offered, and a window minimised or shaded comes back to the front, active, when it is shown again.
set -euo pipefail
here=$(dirname "$0")
wm=$1
. "$here/../../scripts/display.sh"
work=$(mktemp -d)
trap 'orvane_stop_display; rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM
case "$wm" in
  mutter) orvane_start_mutter 2>"$work/why" || { echo "mutter does not run here: skipped"; cat "$work/why"; exit 77; } ;;
  *) command -v "$wm" >/dev/null || { echo "no $wm: skipped"; exit 77; }
     orvane_start_display "$wm" ;;
esac
. "$here/lib.sh"
trap 'e2e_cleanup; orvane_stop_display; rm -rf "$work"' EXIT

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
net_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }
viewable() { xwininfo -id "$1" | grep -q "Map State: IsViewable"; }
# until SECONDS COMMAND...: true once the command is, trying every 50 ms.
until_true() {
  local i n=$(($1 * 20))
  shift
  for i in $(seq 1 "$n"); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
not_viewable() { ! viewable "$1"; }
shaded() { net_state "$1" | grep -q _NET_WM_STATE_SHADED; }
not_shaded() { ! shaded "$1"; }
active_is() { xprop -root _NET_ACTIVE_WINDOW | grep -q "$(printf '0x%x' "$1")\$"; }
# on_top ID: the window is the topmost of the program's windows in the manager's stacking order.
on_top() {
  local w top=
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'); do
    grep -qx "$((w))" <<<"$(xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null)" && top=$((w))
  done
  [ "$top" = "$1" ]
}
# ask ID shade|close STATE_TEST: asks the window manager as a pager does until the window is in that state,
# for up to ten seconds; a request that comes while the manager is busy with the window's focus may be lost.
ask() {
  local i
  for i in $(seq 1 10); do
    "$WM_REQUEST" "$1" "$2"
    until_true 1 "$3" "$1" && return 0
    echo "asked to $2 window $1 (attempt $i): $(net_state "$1"); $(xwininfo -id "$1" 2>&1 | grep 'Map State')" >&2
  done
  return 1
}
# hide_and_back NAME ID HOW SHOW...: minimises (HOW=minimise) or shades the window, runs SHOW (the step that
# shows it again), and checks that it is back, active and in front.
hide_and_back() {
  local name=$1 id=$2 how=$3
  shift 3
  if [ "$how" = minimise ]; then
    xdotool windowminimize "$id"
    until_true 5 not_viewable "$id" || fail "the $name window did not minimise"
  else
    ask "$id" shade shaded || fail "the $name window did not shade"
  fi
  "$@"
  until_true 5 viewable "$id" || fail "the $name window, ${how}d, stayed so when shown again"
  until_true 5 not_shaded "$id" || fail "the $name window, ${how}d, stayed shaded when shown again"
  until_true 5 active_is "$id" || fail "the $name window, ${how}d and shown again, is not the active one"
  until_true 5 on_top "$id" || fail "the $name window, ${how}d and shown again, is not in front"
}
# Real clicks on the buttons, which need no keyboard focus: "&About" on the main window, "Why not?" on the
# About window.
client() { xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}'; }
click_at() {
  local cx cy
  read -r cx cy < <(client "$1")
  xdotool mousemove $((cx + $2)) $((cy + $3)) sleep 0.1 click 1
}
about_again() { click_at "$main" 236 24; }
why_not_again() { click_at "$about" 108 236; }

start "$ORVANE"
main=$(window_of "$pid" " Orvane : Windows' Images Viewer")
xdotool windowactivate --sync "$main" key --clearmodifiers alt+a
about=$(window_of "$pid" "About Orvane by Tesmar...")
# Enter presses "Why not?", the About window's default button.
xdotool windowactivate --sync "$about" key Return
support=$(window_of "$pid" "Why not pay a little money if you like this program?")

if [ "$wm" = openbox ]; then
  # Openbox offers close and minimise to every window whatever its hints; maximise it refuses to a window
  # that cannot be resized (though it draws the button), and no window type takes the buttons away without
  # also keeping the window above the main one.
  check About "$about" CLOSE MINIMIZE -- MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE
  check support "$support" CLOSE MINIMIZE -- MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE
else
  check About "$about" -- CLOSE MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE
  check support "$support" CLOSE -- MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE
fi
check main "$main" CLOSE MINIMIZE -- MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE

# Minimised where the manager allows it, and shaded, each window comes back when shown again; the About
# window in its corner.
for how in minimise shade; do
  if [ "$how" = shade ] || grep -qx MINIMIZE <<<"$(allows "$about")"; then
    hide_and_back About "$about" "$how" about_again
    read -r x y _ _ < <(frame "$about")
    [ "${x#-}" -le 1 ] && [ "${y#-}" -le 1 ] || fail "the About window came back at $x,$y, not in the corner"
  fi
  if [ "$how" = shade ] || grep -qx MINIMIZE <<<"$(allows "$support")"; then
    hide_and_back support "$support" "$how" why_not_again
  fi
done

# Where the About window's title bar offers close, it closes the window, as "Go &Back..." does.
if grep -qx CLOSE <<<"$(allows "$about")"; then
  ask "$about" close not_viewable || fail "the About window's close command did nothing"
  xdotool windowactivate --sync "$main" key --clearmodifiers alt+a
  window_of "$pid" "About Orvane by Tesmar..." >/dev/null
fi

xdotool windowactivate --sync "$main" key --clearmodifiers alt+e
ends_within "$pid" 5 || fail "Alt+E did not end the program"
[ "$status" = 0 ] || fail "exit status $status"
echo ok
