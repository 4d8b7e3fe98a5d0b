#!/usr/bin/env bash
# needed_libraries.sh VIEWER DRAWING_MODULE: the viewer names none of the picture libraries among the
# libraries loaded at its start, while the drawing module, linked the usual way, names every one (so that
# the names looked for are the names the libraries really have).
set -euo pipefail
viewer=$1 module=$2
needed() { "${READELF:-readelf}" -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
status=0
for library in libcairo libspng libdeflate libjpeg liblcms2 libfreetype libfontconfig libz; do
  if ! needed "$module" | grep -q "^$library\.so"; then
    echo "FAIL: the drawing module does not name $library: the check would see nothing" >&2
    status=1
  fi
  if needed "$viewer" | grep -q "^$library\.so"; then
    echo "FAIL: the viewer loads $library at start-up" >&2
    status=1
  fi
done
exit $status
