# Sourced by the test script: a private Xvfb on a free display, with openbox as its window manager.
# Sets DISPLAY; both are stopped when the calling shell exits, however it exits.

orvane_display_pids=()
orvane_stop_display() {
  local pid
  for pid in "${orvane_display_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${orvane_display_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  orvane_display_pids=()
}

orvane_start_display() {
  local fifo dir n
  dir=$(mktemp -d)
  fifo="$dir/displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset 3>"$fifo" >"$dir/xvfb.log" 2>&1 &
  orvane_display_pids+=($!)
  trap orvane_stop_display EXIT
  read -r -t 20 n <"$fifo" || { echo "Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; return 1; }
  rm -rf "$dir"
  export DISPLAY=":$n"
  # A private home for openbox's settings, so the user's own never come in.
  export ORVANE_WM_HOME
  ORVANE_WM_HOME=$(mktemp -d)
  HOME="$ORVANE_WM_HOME" XDG_CONFIG_HOME="$ORVANE_WM_HOME/.config" openbox --sm-disable >/dev/null 2>&1 &
  orvane_display_pids+=($!)
  # Ready once openbox has claimed the screen.
  local i
  for i in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "openbox did not start on $DISPLAY" >&2
  return 1
}
