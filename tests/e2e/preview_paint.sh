#!/usr/bin/env bash
# "Pain&t" over file names that a shell would take apart: a recording stand-in named pbrush, first on PATH,
# must receive each path as one argument, byte for byte, and nothing the names hold may run.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/preview_lib.sh"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/records" "$work/pictures"
cat >"$work/bin/pbrush" <<'STANDIN'
#!/bin/sh
# One record per start: every argument, each ended by a NUL byte.
out="$ORVANE_RECORDS/$$"
for a in "$@"; do printf '%s\0' "$a"; done >"$out.part"
/bin/mv "$out.part" "$out"
STANDIN
chmod +x "$work/bin/pbrush"
$py "$(dirname "$0")/preview_pictures.py" hostile "$work/pictures"
count=$(find "$work/pictures" -type f | wc -l)

export ORVANE_RECORDS="$work/records"
PATH="$work/bin:$PATH" open_in "$work/pictures"

# Nothing selected yet: the label is empty, and pbrush starts with no argument at all.
press alt+t
records() { find "$work/records" -type f ! -name '*.part' | wc -l; }
for i in $(seq 1 300); do [ "$(records)" -ge 1 ] && break; sleep 0.05; done
[ "$(records)" = 1 ] || fail "pbrush did not start"
[ ! -s "$(find "$work/records" -type f | head -1)" ] || fail "an empty label gave pbrush an argument"
rm -f "$work/records"/*

select_first
for n in $(seq 1 "$count"); do
  no_box
  press alt+t
  for i in $(seq 1 300); do [ "$(records)" -ge "$n" ] && break; sleep 0.05; done
  [ "$(records)" -ge "$n" ] || fail "pbrush did not start for file $n"
  press Down
  sleep 0.2
done
end_program

# Every record holds exactly one argument: the folder, "/", and a name, as the folder holds it.
$py - "$work/pictures" "$work/records" <<'CHECK' || fail "the arguments differ"
import os, sys
folder, records = (os.fsencode(a) for a in sys.argv[1:3])
expected = {os.path.realpath(folder) + b"/" + name for name in os.listdir(folder)}
got = set()
for record in os.listdir(records):
    with open(os.path.join(records, record), "rb") as f:
        args = f.read().split(b"\0")[:-1]
    if len(args) != 1:
        sys.exit("a start with %d arguments: %r" % (len(args), args))
    got.add(args[0])
if got != expected:
    sys.exit("missing %r, unexpected %r" % (sorted(expected - got), sorted(got - expected)))
for left in (b"colon.bmp", b"dollar", b"tick", b"dollar).bmp"):
    for where in (folder, os.getcwdb()):
        if os.path.exists(os.path.join(where, left)):
            sys.exit("a name ran a command: %r" % left)
CHECK
echo ok
