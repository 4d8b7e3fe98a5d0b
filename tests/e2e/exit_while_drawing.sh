#!/usr/bin/env bash
# "&Exit" while a slow metafile is drawn for the previews and the view window: the drawing stops at its next
# budget check, the workers are joined, and the program ends with status 0 (under the thread checker, with no
# report of it).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/preview_lib.sh"
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
/usr/bin/python3 "$(dirname "$0")/preview_pictures.py" slow "$work"

(cd "$work" && exec "$ORVANE" 2>"$work/stderr") &
pid=$!
e2e_pids+=("$pid")
main=$(window_of "$pid" "$main_title")
xdotool windowactivate --sync "$main"
sleep 0.2
select_first # a.wmf, seconds of drawing
press alt+v
sleep 0.2
before=$(date +%s%N)
press alt+e
ends_within "$pid" 20 || fail "\"&Exit\" did not end the program"
echo "ended $((($(date +%s%N) - before) / 1000000)) ms after \"&Exit\""
! grep -q "ThreadSanitizer" "$work/stderr" || { cat "$work/stderr" >&2; fail "the thread checker reported"; }
[ "$status" = 0 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
echo ok
