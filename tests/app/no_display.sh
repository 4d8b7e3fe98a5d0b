#!/usr/bin/env bash
# The whole command line is read before the display is opened: with no display, a wrong argument is said as
# any wrong argument is (status 2), and a right one meets one line of the program's own (status 1), never
# Qt's words and an abort.
set -euo pipefail
out=$(mktemp)
runtime=$(mktemp -d)
trap 'rm -rf "$out" "$runtime"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# run EXPECTED_STATUS ENV... -- ARGS...: the program's status and its stderr in $out.
run() {
  local expected=$1 envs=() status
  shift
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${envs[@]}" "$ORVANE" "$@" >/dev/null 2>"$out" || status=$?
  [ "$status" = "$expected" ] || { cat "$out" >&2; fail "$* gave status $status, not $expected"; }
}

run 2 -- --bogus
[ "$(cat "$out")" = "orvane: unknown option --bogus
Try 'orvane --help'." ] || fail "a wrong option without a display said: $(cat "$out")"
run 2 -- file:///a%00b.bmp
grep -qx "orvane: not a file of this machine: file:///a%00b.bmp" "$out" || fail "the %00 URI: $(cat "$out")"

for display in "" "DISPLAY=:9999" "WAYLAND_DISPLAY=nowhere-orvane"; do
  run 1 ${display:+"$display"} XDG_RUNTIME_DIR="$runtime" -- x.bmp
  [ "$(wc -l <"$out")" = 1 ] || fail "with ${display:-no display} it said more than one line: $(cat "$out")"
  grep -q "^orvane: .*display" "$out" || fail "with ${display:-no display} it said: $(cat "$out")"
done
echo ok
