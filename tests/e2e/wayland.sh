#!/usr/bin/env bash
# In a Wayland session (weston's headless backend) that offers XWayland, the program runs on X11 through
# XWayland: its main window is an X11 window on XWayland's display, with the desktop entry's class, and the
# paint program it starts chooses its own platform. Without XWayland it starts all the same, on Wayland.
set -euo pipefail
here=$(dirname "$0")
. "$here/../../scripts/display.sh"
work=$(mktemp -d)
trap 'orvane_stop_display; rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM
orvane_start_wayland xwayland 2>"$work/why" || {
  echo "weston's headless backend with XWayland does not run here: skipped"
  cat "$work/why"
  exit 77
}
. "$here/lib.sh"
trap 'e2e_cleanup; orvane_stop_display; rm -rf "$work"' EXIT
title=" Orvane : Windows' Images Viewer"

# A paint program that notes the platform it was given.
mkdir "$work/bin"
cat >"$work/bin/pbrush" <<SH
#!/bin/sh
echo "\${QT_QPA_PLATFORM-unset}" >"$work/paint-platform"
SH
chmod +x "$work/bin/pbrush"

PATH="$work/bin:$PATH" start "$ORVANE"
id=$(window_of "$pid" "$title") # found on XWayland's display: an X11 window
xwininfo -id "$id" | grep -q "Map State: IsViewable" || fail "the main window is not mapped on $DISPLAY"
# The class the desktop entry names, so that the desktop knows the window for Orvane's.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$here/../../desktop/org.orvane.Orvane.desktop")
class=$(xprop -id "$id" WM_CLASS)
[ "$class" = "WM_CLASS(STRING) = \"orvane\", \"$wm_class\"" ] || fail "$class, not $wm_class"

# weston's X window manager gives no X input focus here (the headless output has no seat), so the keys are
# sent to the window itself.
xdotool key --window "$id" alt+t
for i in $(seq 1 300); do [ -s "$work/paint-platform" ] && break; sleep 0.05; done
[ "$(cat "$work/paint-platform" 2>/dev/null)" = unset ] ||
  fail "the paint program was given the platform \"$(cat "$work/paint-platform" 2>/dev/null)\""
xdotool key --window "$id" alt+e
ends_within "$pid" 5 || fail "Alt+E did not end the program"
[ "$status" = 0 ] || fail "exit status $status"

# Wayland alone: no X server to fall back on.
orvane_stop_display
orvane_start_wayland || fail "weston did not start again"
"$ORVANE" 2>"$work/stderr" &
pid=$!
e2e_pids+=("$pid")
sleep 3
kill -0 "$pid" 2>/dev/null || { cat "$work/stderr" >&2; fail "without XWayland the program did not keep running"; }
! grep -i "could not\|failed" "$work/stderr" || fail "the program complained"
echo ok
