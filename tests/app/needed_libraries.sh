#!/usr/bin/env bash
# needed_libraries.sh SONAMES VIEWER RENDER DRAWING_MODULE: the libraries each program loads at its start
# leave out those it loads on first use. The viewer loads none of the picture libraries so; orvane-render
# none of the decoders' (libspng, libjpeg, Little CMS) nor zlib; its drawing module none of the decoders'.
# SONAMES lists the names the libraries really have, so that the names looked for here are real.
set -euo pipefail
sonames=$1 viewer=$2 render=$3 module=$4
needed() { "${READELF:-readelf}" -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
status=0
loads() { # FILE LIBRARY...: FILE names none of LIBRARY at start-up
  local file=$1 library
  shift
  for library in "$@"; do
    if ! grep -q "^$library\.so" "$sonames"; then
      echo "FAIL: no picture library is called $library: the check would see nothing" >&2
      status=1
    fi
    if needed "$file" | grep -q "^$library\.so"; then
      echo "FAIL: $(basename "$file") loads $library at start-up" >&2
      status=1
    fi
  done
}
loads "$viewer" libcairo libspng libdeflate libjpeg liblcms2 libfreetype libfontconfig libz
loads "$render" libspng libjpeg liblcms2 libz
loads "$module" libspng libjpeg liblcms2
# And what they do load is still there: the module links Cairo, and orvane-render libdeflate for its PNGs.
needed "$module" | grep -q '^libcairo\.so' || { echo "FAIL: the drawing module does not link Cairo" >&2; status=1; }
needed "$render" | grep -q '^libdeflate\.so' || { echo "FAIL: orvane-render does not link libdeflate" >&2; status=1; }
exit $status
