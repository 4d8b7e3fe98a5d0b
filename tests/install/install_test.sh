#!/usr/bin/env bash
# cmake --install into a DESTDIR, the validators, the thumbnailer entry run as a file manager runs it, and the
# Debian package built by CPack and looked into.
set -euo pipefail
build=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$src/tests/install/fixtures.sh"

stage=$tmp/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null


for f in bin/orvane bin/orvane-render share/applications/org.orvane.Orvane.desktop \
         share/metainfo/org.orvane.Orvane.metainfo.xml share/thumbnailers/orvane.thumbnailer \
         share/man/man1/orvane.1.gz share/man/man1/orvane-render.1.gz share/doc/orvane/copyright; do
  [ -f "$stage/usr/$f" ] || fail "not installed: /usr/$f"
done
for n in 16 32 48 128 256; do
  icon=$stage/usr/share/icons/hicolor/${n}x${n}/apps/org.orvane.Orvane.png
  [ -f "$icon" ] || fail "no ${n}x${n} icon"
  [ "$(png_size "$icon")" = "${n}x${n}" ] || fail "the ${n}x${n} icon is $(png_size "$icon")"
done
entry=$stage/usr/share/applications/org.orvane.Orvane.desktop
desktop-file-validate "$entry"
# "Open with": the file's path as the argument, and every type the desktop gives these files offered.
grep -qx 'Exec=orvane %f' "$entry" || fail "the entry does not pass the file: $(grep '^Exec=' "$entry")"
types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n')
for type in image/bmp image/vnd.microsoft.icon image/wmf image/x-bmp image/x-icon image/x-wmf; do
  grep -qx "$type" <<<"$types" || fail "the entry does not offer $type"
done
if command -v gio >/dev/null; then
  cp "$src/assets/eye.ico" "$src/assets/portrait.dib" "$tmp/"
  printf 'BM' >"$tmp/some.bmp"
  printf '\xd7\xcd\xc6\x9a' >"$tmp/some.wmf"
  for f in eye.ico portrait.dib some.bmp some.wmf; do
    type=$(gio info -a standard::content-type "$tmp/$f" | sed -n 's/.*standard::content-type: //p')
    grep -qx "$type" <<<"$types" || fail "$f is $type to the desktop, which the entry does not offer"
  done
fi
# The class of the windows, which the program sets to the entry's name (the end-to-end tests read it).
grep -qx 'StartupWMClass=org.orvane.Orvane' "$entry" || fail "StartupWMClass: $(grep '^StartupWMClass=' "$entry")"
metainfo=$stage/usr/share/metainfo/org.orvane.Orvane.metainfo.xml
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli validate"
for tag in '<project_license>MIT</project_license>' '<url type="homepage">' '<image type="source"'; do
  grep -qF "$tag" "$metainfo" || fail "the metainfo lacks $tag"
done

make_fixtures "$tmp"

exec_line=$(sed -n 's/^Exec=//p' "$stage/usr/share/thumbnailers/orvane.thumbnailer")
# As GNOME's thumbnail factory runs it: the output named in a folder of its own, made by the program.
thumbnail() { # input output size
  local cmd=${exec_line//%s/$3}; cmd=${cmd//%i/$1}; cmd=${cmd//%o/$2}
  PATH=$stage/usr/bin:$PATH timeout 20 $cmd
}
for c in "$bmp 16 16x8" "$ico 16 16x16" "$wmf 64 64x32" "$bmp 128 64x32"; do
  set -- $c
  out=$tmp/thumb.png; rm -f "$out"
  thumbnail "$1" "$out" "$2" || fail "thumbnailer failed on $1"
  [ "$(png_size "$out")" = "$3" ] || fail "thumbnail of $1 at $2 is $(png_size "$out"), not $3"
done
hostile=$tmp/hostile.bmp
{ printf 'BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00'
  printf '\xff\xff\xff\x7f\xff\xff\xff\x7f\x01\x00\x18\x00'; } >"$hostile"
out=$tmp/hostile.png
if thumbnail "$hostile" "$out" 128 2>/dev/null; then fail "a hostile file was thumbnailed"; fi
[ ! -e "$out" ] || fail "a hostile file left an output file"

# The Debian package: its files, its declared and computed dependencies, no maintainer scripts, lintian.
(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null) || fail "cpack"
deb=$(ls "$tmp"/orvane_*.deb)
contents=$(dpkg-deb -c "$deb")
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for f in bin/orvane bin/orvane-render share/thumbnailers/orvane.thumbnailer \
         share/icons/hicolor/256x256/apps/org.orvane.Orvane.png lib/$multiarch/orvane/orvane-render-drawing.so; do
  grep -q " \./usr/$f\$" <<<"$contents" || fail "the package holds no /usr/$f"
done
! grep -q " \./usr/lib/orvane/" <<<"$contents" || fail "the module is outside the multiarch folder"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libqt6widgets6*) ;; *) fail "dependencies not computed: '$depends'" ;; esac
# Every font folder the canvas opens belongs to a package the package depends on.
for folder in $(grep -rho '"/usr/share/fonts/[^"]*"' "$src/pictures" | tr -d '"' | sort -u); do
  owners=$(dpkg -S "${folder%/}" 2>/dev/null | cut -d: -f1 | tr -d ' ' | tr ',' ' ') || fail "no package holds $folder"
  declared=no
  for p in $owners; do grep -qE "(^|, )$p(,|$| )" <<<"$depends" && declared=yes; done
  [ $declared = yes ] || fail "the canvas opens $folder ($owners), which Depends lacks: '$depends'"
done
# The viewer loads the picture libraries on first use, so its own links name none of them: the package
# still depends on the package of every one.
for soname in $(cat "$build/picture_libraries_on_demand.txt" 2>/dev/null); do
  owner=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | head -1 | cut -d: -f1) || fail "no package holds $soname"
  grep -qE "(^|, )$owner( |,|$)" <<<"$depends" || fail "the viewer loads $soname ($owner), which Depends lacks"
done
grep -qw qt6-wayland <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "qt6-wayland is not recommended"
# A private module needs no ldconfig: nothing runs at install or removal, and removal leaves no "rc".
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "the control archive holds more than control and md5sums: $control"
# Built with dpkg-buildflags' hardening: every binary bound now, with fortified calls and stack protection.
unpacked=$tmp/unpacked
dpkg-deb -x "$deb" "$unpacked"
for f in usr/bin/orvane usr/bin/orvane-render usr/lib/$multiarch/orvane/orvane-render-drawing.so; do
  # (read whole first: grep -q would end the pipe early under pipefail)
  dynamic=$(readelf -d "$unpacked/$f") headers=$(readelf -lW "$unpacked/$f") symbols=$(readelf --dyn-syms -W "$unpacked/$f")
  grep -q 'BIND_NOW' <<<"$dynamic" || fail "$f is not linked with -z now"
  grep -q GNU_RELRO <<<"$headers" || fail "$f has no RELRO"
  grep -q '__[a-z_]*printf_chk\|__[a-z_]*cpy_chk\|__realpath_chk' <<<"$symbols" || fail "$f calls no fortified function"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$f has no stack protector"
done
echo "package: $(basename "$deb"), Depends: $depends"
# lintian, pedantic: no error, warning or pedantic tag; informational tags are printed only.
findings=$(lintian --pedantic -I --tag-display-limit 0 "$deb" 2>&1 | grep -v "root privileges" || true)
[ -z "$findings" ] || echo "$findings"
! grep -q '^[EWP]: ' <<<"$findings" || fail "lintian: $(grep '^[EWP]: ' <<<"$findings")"
! grep -q 'hardening-' <<<"$findings" || fail "lintian: $(grep 'hardening-' <<<"$findings")"

# Installed and removed in a throwaway root of its own (dpkg --root; the libraries it needs are the host's
# business): every file goes, and dpkg forgets the package instead of keeping it as "rc".
root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >/dev/null 2>&1 || fail "dpkg -i"
[ "$(dpkg-query --root="$root" -W -f='${db:Status-Abbrev}' orvane)" = "ii " ] || fail "not installed"
dpkg --root="$root" -r orvane >/dev/null || fail "dpkg -r"
left=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/lib" -not -path "$root/var/lib/dpkg*" | head -5)
[ -z "$left" ] || fail "removal left: $left"
if dpkg-query --root="$root" -W orvane >/dev/null 2>&1; then
  fail "removal left the package as $(dpkg-query --root="$root" -W -f='${db:Status-Abbrev}' orvane)"
fi
