# Shared by the end-to-end tests: the real program on the test display, read from outside as a user's tools
# read it. Sourced; the test's program is in $ORVANE.
set -euo pipefail

# No display: nothing to test here (ctest counts it as skipped).
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit 77; }

e2e_pids=()
e2e_cleanup() {
  local pid
  for pid in "${e2e_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# start PROGRAM [ARGS...]: runs it in the background; sets $pid.
start() {
  "$@" &
  pid=$!
  e2e_pids+=("$pid")
}

# window_of PID TITLE: the id of the process's shown window with that title, waiting up to 10 s.
window_of() {
  local i id
  for i in $(seq 1 200); do
    for id in $(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null); do
      echo "$id"
      return 0
    done
    sleep 0.05
  done
  fail "no window \"$2\" of process $1"
}

# frame ID: the outer frame "x y width height": the client rectangle plus _NET_FRAME_EXTENTS (xwininfo reports
# the client alone).
frame() {
  local info x y w h l r t b
  info=$(xwininfo -id "$1")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/.*Width: *//p' <<<"$info")
  h=$(sed -n 's/.*Height: *//p' <<<"$info")
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ',')
  [ -n "${b:-}" ] || fail "window $1 has no _NET_FRAME_EXTENTS"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# ends_within PID SECONDS: true when the process has ended by then; its exit status in $status.
ends_within() {
  local i
  for i in $(seq 1 $(($2 * 20))); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1" && status=0 || status=$?
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# The screen's size "width height".
screen_size() { xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}'; }

# centred X Y W H: the frame's two overhangs (or margins) on each axis differ by at most one pixel.
centred() {
  local sw sh
  read -r sw sh < <(screen_size)
  local dx=$(($1 - (sw - $1 - $3))) dy=$(($2 - (sh - $2 - $4)))
  [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ]
}
