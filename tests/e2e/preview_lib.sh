# Shared by the preview, copy and paint tests: driving the main window's lists and buttons from outside.
# Sourced after lib.sh.
main_title=" Orvane : Windows' Images Viewer"

# open_in FOLDER [TYPE_KEY]: starts the program in the folder (the file list shows it), waits for the main
# window (sets $pid and $main), and chooses a picture type by typing its first letter into Combo1, which
# Shift+Tab reaches from "&View", where the focus starts.
open_in() {
  (cd "$1" && exec "$ORVANE") &
  pid=$!
  e2e_pids+=("$pid")
  main=$(window_of "$pid" "$main_title")
  xdotool windowactivate --sync "$main"
  sleep 0.2
  if [ -n "${2:-}" ]; then
    xdotool key --window "$main" shift+Tab
    xdotool type --window "$main" --delay 50 "$2"
    sleep 0.2
  fi
}

# select_first: clicks the first row of File1 (360, 1320 twips: 24, 88 pixels in the client area).
select_first() {
  xdotool mousemove --window "$main" 60 97 click 1
  sleep 0.3
}

# press KEYS: sends keys to the main window.
press() {
  xdotool windowactivate --sync "$main" key --clearmodifiers "$@"
}

# no_box: fails when a message box has come up (a load that failed, a refusal).
no_box() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
    local name
    name=$(xdotool getwindowname "$id")
    case "$name" in "$main_title" | */*) ;; *) fail "a window \"$name\" came up" ;; esac
  done
}

# targets_with TARGET: waits until the CLIPBOARD offers the target; prints the targets.
targets_with() {
  local i t
  for i in $(seq 1 300); do
    t=$(xclip -selection clipboard -o -t TARGETS 2>/dev/null || true)
    if grep -qxF "$1" <<<"$t"; then
      echo "$t"
      return 0
    fi
    sleep 0.05
  done
  fail "the clipboard never offered $1 (it offers: $(tr '\n' ' ' <<<"$t"))"
}

# end_program: Alt+E, and the program has ended.
end_program() {
  press alt+e
  ends_within "$pid" 5 || fail "the program did not end"
}
