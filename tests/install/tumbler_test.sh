#!/usr/bin/env bash
# Xfce's thumbnailer service as it runs for real: tumblerd on a private session bus (on the test display, or
# a private Xvfb), with only Orvane's thumbnailer entry (its own plugins disabled), asked over D-Bus for
# thumbnails of a bitmap, an icon and a metafile. tumbler makes the output file itself, keeps it open and
# reads that stream back after the entry's command, so the thumbnail must be written into that very file.
set -euo pipefail
build=$1 src=$2
tumblerd=$(ls /usr/lib/*/tumbler-1/tumblerd 2>/dev/null | head -1)
[ -x "$tumblerd" ] || { echo "no tumbler here"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$src/tests/install/fixtures.sh"

if [ "${1:-}" != "--inside" ] && [ -z "${ORVANE_TUMBLER_INSIDE:-}" ]; then
  stage=$tmp/stage
  DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
  # A private world: the MIME database and Orvane's entry only, tumbler's settings with every plugin but
  # the one that runs entries disabled, a cache of its own, and a logging stand-in in front of the program.
  mkdir -p "$tmp/share/thumbnailers" "$tmp/config/tumbler" "$tmp/cache" "$tmp/bin" "$tmp/home"
  ln -s /usr/share/mime "$tmp/share/mime"
  cp "$stage/usr/share/thumbnailers/orvane.thumbnailer" "$tmp/share/thumbnailers/"
  for plugin in JPEGThumbnailer RawThumbnailer PixbufThumbnailer CoverThumbnailer FfmpegThumbnailer \
                GstThumbnailer FontThumbnailer PopplerThumbnailer OdfThumbnailer EpubThumbnailer; do
    printf '[%s]\nDisabled=true\n\n' "$plugin"
  done >"$tmp/config/tumbler/tumbler.rc"
  printf '[DesktopThumbnailer]\nDisabled=false\nPriority=9\nLocations=\nExcludes=\nMaxFileSize=0\n' \
    >>"$tmp/config/tumbler/tumbler.rc"
  printf '#!/bin/sh\necho "$@" >>%q\nexec %q "$@"\n' "$tmp/calls.txt" "$stage/usr/bin/orvane-render" \
    >"$tmp/bin/orvane-render"
  chmod +x "$tmp/bin/orvane-render"
  make_fixtures "$tmp"
  cp "$ico" "$tmp/eye.ico"
  export TMP_ROOT=$tmp ORVANE_TUMBLER_INSIDE=1 HOME=$tmp/home PATH=$tmp/bin:$PATH
  export XDG_DATA_DIRS=$tmp/share XDG_DATA_HOME=$tmp/home/share XDG_CONFIG_HOME=$tmp/config \
         XDG_CONFIG_DIRS=$tmp/config XDG_CACHE_HOME=$tmp/cache
  # A session bus that starts no service of its own: the tumblerd started here is the one asked.
  cat >"$tmp/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  run=(dbus-run-session --config-file="$tmp/bus.conf" -- bash "$0" "$build" "$src")
  if [ -z "${DISPLAY:-}" ]; then run=(xvfb-run -a "${run[@]}"); fi
  "${run[@]}"
  exit $?
fi

# Inside the private bus.
tmp=$TMP_ROOT
trap - EXIT
name=org.freedesktop.thumbnails.Thumbnailer1 object=/org/freedesktop/thumbnails/Thumbnailer1
"$tumblerd" >"$tmp/tumblerd.log" 2>&1 &
daemon=$!
trap 'kill $daemon ${monitor:-} 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  gdbus introspect --session --dest $name --object-path $object >/dev/null 2>&1 && break
  sleep 0.1
done
# tumbler sends its signals to the caller alone: a monitor (not a match rule) sees them.
dbus-monitor --session "type='signal',interface='$name'" >"$tmp/signals.txt" 2>&1 &
monitor=$!
sleep 0.5 # the monitor's match rules in place before the first signal

bmp=$tmp/wide.bmp ico=$tmp/eye.ico wmf=$tmp/box.wmf
uris="['file://$bmp', 'file://$ico', 'file://$wmf']"
handle=$(gdbus call --session --dest $name --object-path $object --method $name.Queue \
  "$uris" "['image/bmp', 'image/vnd.microsoft.icon', 'image/wmf']" normal default 0 | sed -n 's/^(uint32 \([0-9]*\),)$/\1/p')
[ -n "$handle" ] || fail "Queue gave no handle"
finished() { grep -A1 'member=Finished' "$tmp/signals.txt" | grep -q "uint32 $handle\$"; }
for _ in $(seq 300); do
  finished && break
  sleep 0.1
done
finished || fail "tumbler never finished: $(cat "$tmp/signals.txt" "$tmp/tumblerd.log")"
if grep -q 'member=Error' "$tmp/signals.txt"; then
  fail "tumbler reported errors: $(grep -A6 'member=Error' "$tmp/signals.txt")"
fi
[ "$(wc -l <"$tmp/calls.txt")" = 3 ] || fail "orvane-render ran $(wc -l <"$tmp/calls.txt") times: $(cat "$tmp/calls.txt")"
for file in "$bmp" "$ico" "$wmf"; do
  thumb=$tmp/cache/thumbnails/normal/$(printf '%s' "file://$file" | md5sum | cut -d' ' -f1).png
  [ -f "$thumb" ] || fail "no thumbnail of $file in the cache"
  orvane-render --thumbnail 128 "$file" "$tmp/want.png"
  [ "$(png_size "$thumb")" = "$(png_size "$tmp/want.png")" ] \
    || fail "the thumbnail of $file is $(png_size "$thumb"), orvane-render makes $(png_size "$tmp/want.png")"
done
echo "tumbler made the thumbnails of $bmp, $ico and $wmf through orvane-render"
