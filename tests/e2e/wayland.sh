#!/usr/bin/env bash
# In GNOME's Wayland session (mutter headless, in a D-Bus session of its own) the program runs on X11 through
# XWayland: its main window is an X11 window on XWayland's display, with the desktop entry's class, placed
# where the program puts it (the main and support windows' outer frames centred, the About window's in the
# top-left corner), and the paint program it starts chooses its own platform. On a Wayland session without
# XWayland (weston's headless backend) it starts all the same, on Wayland.
set -euo pipefail
here=$(dirname "$0")
. "$here/../../scripts/display.sh"
work=$(mktemp -d)
trap 'orvane_stop_display; rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM
orvane_start_mutter 2>"$work/why" || {
  echo "mutter with XWayland does not run here: skipped"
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

# Placed as the program places them, by mutter as by any X11 window manager.
read -r x y w h < <(frame "$id")
centred "$x" "$y" "$w" "$h" || fail "the main window's outer frame $x $y $w $h is not centred"
xdotool windowactivate --sync "$id" key --clearmodifiers alt+a
about=$(window_of "$pid" "About Orvane by Tesmar...")
read -r x y w h < <(frame "$about")
[ "${x#-}" -le 1 ] && [ "${y#-}" -le 1 ] || fail "the About window's outer frame is at $x,$y, not in the corner"
xdotool windowactivate --sync "$about" key Return # "Why not?"
support=$(window_of "$pid" "Why not pay a little money if you like this program?")
read -r x y w h < <(frame "$support")
centred "$x" "$y" "$w" "$h" || fail "the support window's outer frame $x $y $w $h is not centred"

xdotool windowactivate --sync "$id" key --clearmodifiers alt+t
for i in $(seq 1 300); do [ -s "$work/paint-platform" ] && break; sleep 0.05; done
[ "$(cat "$work/paint-platform" 2>/dev/null)" = unset ] ||
  fail "the paint program was given the platform \"$(cat "$work/paint-platform" 2>/dev/null)\""
xdotool windowactivate --sync "$id" key --clearmodifiers alt+e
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
