# Sourced by the test script and the tests: a private Xvfb on a free display with a real window manager, or a
# private weston session on its headless backend. Each sets the variables its clients need; whatever they
# start is stopped when the calling shell exits, however it exits.

orvane_display_pids=()
orvane_display_dirs=()
# D-Bus session runners: each ends by itself once its child is gone, and takes its bus daemon with it; killed
# first, it leaves the daemon running.
orvane_display_sessions=()
orvane_stop_display() {
  local pid i
  for pid in "${orvane_display_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${orvane_display_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  for pid in "${orvane_display_sessions[@]}"; do
    for i in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.02
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  orvane_display_pids=()
  orvane_display_sessions=()
  [ ${#orvane_display_dirs[@]} = 0 ] || rm -rf "${orvane_display_dirs[@]}"
  orvane_display_dirs=()
}

# orvane_all_buttons CONFIG_HOME: GNOME's window-manager settings (read through GLib's keyfile backend) with
# every title-bar button shown.
orvane_all_buttons() {
  mkdir -p "$1/glib-2.0/settings"
  printf '[org/gnome/desktop/wm/preferences]\nbutton-layout=%s\n' "'menu:minimize,maximize,close'" \
    >"$1/glib-2.0/settings/keyfile"
}

# orvane_start_display [WINDOW_MANAGER [WIDTHxHEIGHT]]: Xvfb, 1280 x 1024 unless told, at 96 dpi, with openbox
# (the default) or metacity (every title-bar button shown). Sets DISPLAY.
orvane_start_display() {
  local fifo dir n wm=${1:-openbox} size=${2:-1280x1024}
  dir=$(mktemp -d)
  fifo="$dir/displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi 96 -nolisten tcp -noreset 3>"$fifo" >"$dir/xvfb.log" 2>&1 &
  orvane_display_pids+=($!)
  trap orvane_stop_display EXIT
  read -r -t 20 n <"$fifo" || { echo "Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; return 1; }
  rm -rf "$dir"
  export DISPLAY=":$n"
  # A private home for the window manager's settings, so the user's own never come in.
  export ORVANE_WM_HOME
  ORVANE_WM_HOME=$(mktemp -d)
  orvane_display_dirs+=("$ORVANE_WM_HOME")
  case "$wm" in
    openbox) HOME="$ORVANE_WM_HOME" XDG_CONFIG_HOME="$ORVANE_WM_HOME/.config" openbox --sm-disable >/dev/null 2>&1 & ;;
    metacity)
      # Every title-bar button the window allows, where metacity's default shows only the close button.
      orvane_all_buttons "$ORVANE_WM_HOME/.config"
      HOME="$ORVANE_WM_HOME" XDG_CONFIG_HOME="$ORVANE_WM_HOME/.config" GSETTINGS_BACKEND=keyfile \
        XDG_RUNTIME_DIR="$ORVANE_WM_HOME" metacity --sm-disable >/dev/null 2>&1 & ;;
    *) echo "no such window manager here: $wm" >&2; return 1 ;;
  esac
  orvane_display_pids+=($!)
  # Ready once the window manager has claimed the screen.
  local i
  for i in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "$wm did not start on $DISPLAY" >&2
  return 1
}

# orvane_start_wayland [xwayland]: weston's headless backend (one 1280 x 1024 output) as a Wayland session,
# with XWayland when asked. Sets XDG_RUNTIME_DIR (a private one), WAYLAND_DISPLAY and XDG_SESSION_TYPE, and
# DISPLAY to XWayland's display, or unsets it. On failure says why on stderr and returns 1.
orvane_start_wayland() {
  local runtime log i n=
  command -v weston >/dev/null || { echo "weston is not installed" >&2; return 1; }
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  orvane_display_dirs+=("$runtime")
  log="$runtime/weston.log"
  local args=(--backend=headless-backend.so --socket=wayland-orvane --width=1280 --height=1024 --no-config
              --idle-time=0 --log="$log")
  if [ "${1:-}" = xwayland ]; then
    command -v Xwayland >/dev/null || { echo "Xwayland is not installed" >&2; return 1; }
    args+=(--xwayland)
  fi
  XDG_RUNTIME_DIR="$runtime" weston "${args[@]}" >/dev/null 2>&1 &
  orvane_display_pids+=($!)
  trap orvane_stop_display EXIT
  for i in $(seq 1 200); do
    [ -S "$runtime/wayland-orvane" ] && break
    sleep 0.05
  done
  [ -S "$runtime/wayland-orvane" ] || { echo "weston did not start:" >&2; cat "$log" >&2; return 1; }
  export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-orvane XDG_SESSION_TYPE=wayland
  unset DISPLAY
  [ "${1:-}" = xwayland ] || return 0
  # weston names XWayland's display in its log, and starts the server when the first X client comes.
  for i in $(seq 1 200); do
    n=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" | head -1)
    [ -n "$n" ] && break
    sleep 0.05
  done
  [ -n "$n" ] || { echo "weston started no XWayland:" >&2; cat "$log" >&2; return 1; }
  export DISPLAY="$n"
  orvane_xwayland_ready "$log"
}

# orvane_start_mutter: GNOME's compositor, mutter, headless on one 1280 x 1024 virtual monitor in a D-Bus
# session of its own, with every title-bar button shown, and its XWayland. Sets XDG_RUNTIME_DIR (a private
# one), WAYLAND_DISPLAY and XDG_SESSION_TYPE, DISPLAY to XWayland's display and XAUTHORITY to mutter's key for
# it. On failure says why on stderr and returns 1.
orvane_start_mutter() {
  local runtime log i n= session
  command -v mutter >/dev/null || { echo "mutter is not installed" >&2; return 1; }
  command -v dbus-run-session >/dev/null || { echo "dbus-run-session is not installed" >&2; return 1; }
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  orvane_display_dirs+=("$runtime")
  log="$runtime/mutter.log"
  orvane_all_buttons "$runtime/.config"
  HOME="$runtime" XDG_CONFIG_HOME="$runtime/.config" XDG_RUNTIME_DIR="$runtime" GSETTINGS_BACKEND=keyfile \
    dbus-run-session -- mutter --wayland --headless --virtual-monitor 1280x1024 --wayland-display wayland-orvane \
    >"$log" 2>&1 &
  session=$!
  trap orvane_stop_display EXIT
  # mutter itself first, so that its session ends with it.
  for i in $(seq 1 200); do
    n=$(pgrep -P "$session" -x mutter || true)
    [ -n "$n" ] && break
    sleep 0.05
  done
  orvane_display_pids+=(${n:+"$n"})
  orvane_display_sessions+=("$session")
  n=
  for i in $(seq 1 400); do
    n=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$log" | head -1)
    [ -n "$n" ] && [ -S "$runtime/wayland-orvane" ] && break
    sleep 0.05
  done
  [ -n "$n" ] || { echo "mutter did not start with XWayland:" >&2; cat "$log" >&2; return 1; }
  export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-orvane XDG_SESSION_TYPE=wayland DISPLAY="$n"
  for i in $(seq 1 200); do
    XAUTHORITY=$(ls "$runtime"/.mutter-Xwaylandauth.* 2>/dev/null | head -1)
    [ -n "$XAUTHORITY" ] && break
    sleep 0.05
  done
  export XAUTHORITY
  orvane_xwayland_ready "$log"
}

# orvane_xwayland_ready LOG: waits up to 20 s for the window manager on XWayland's display (DISPLAY); when it
# never claims the screen, says so with the compositor's LOG and returns 1.
orvane_xwayland_ready() {
  local i
  for i in $(seq 1 400); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "XWayland on $DISPLAY did not answer:" >&2
  cat "$1" >&2
  return 1
}
