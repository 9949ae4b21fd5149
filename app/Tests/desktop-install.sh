#!/usr/bin/env bash
# The install as the desktop sees it: installs the build into a temporary prefix and checks it with the
# freedesktop tools: the desktop entries are valid; WADs are "application/x-texelforge-wad" by their content
# and open in Texelforge, with the preview offered beside it; the thumbnailer runs as its installed file says,
# and fails quickly and without output on damaged WADs; the installed programs find their resources. Then an
# install under DESTDIR with an awkward prefix: no cache is touched, and the thumbnailer file still names its
# program exactly. Writes only into its own temporary folder, and the thumbnails it makes into the build's
# screenshots/ folder.
#   desktop-install.sh BUILD_DIR SHARED_DATA_DIR
set -euo pipefail

build=$1
data=$2
quake=$data/wad2/librequake2020_lq_nolcoz_v2.wad
halflife=$data/wad3/ericw_hlwad.wad
if [ ! -f "$quake" ] || [ ! -f "$halflife" ]; then
  echo "skipped: the shared data folder is absent ($data)"
  exit 77
fi

fail() {
  echo "FAILED: $*"
  exit 1
}
for tool in desktop-file-validate xdg-mime gio update-mime-database update-desktop-database od timeout; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A session of its own: no user's types, associations, icons or settings take part, and what the programs
# keep in the temporary folder goes with the test.
mkdir -p -m 0700 "$work/home" "$work/runtime" "$work/tmp"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export XDG_CACHE_HOME=$work/home/cache XDG_CONFIG_DIRS=$work/home/etc XDG_RUNTIME_DIR=$work/runtime
export TMPDIR=$work/tmp
export QT_QPA_PLATFORM=offscreen
unset XDG_MENU_PREFIX DESTDIR

prefix=$work/prefix
share=$prefix/share
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "the install: $(cat "$work/install.log")"

# The width and height in a PNG's header, as "W H".
pngSize() {
  [ "$(od -An -c -j1 -N3 "$1" | tr -d ' ')" = "PNG" ] || { echo "not a PNG"; return; }
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }'
}

# Only programs in bin/; their resources, the desktop's files and the icons where they belong.
[ "$(ls "$prefix/bin" | tr '\n' ' ')" = "texelforge texelforge-actions texelforge-preview texelforge-thumbnailer " ] ||
  fail "bin/ holds $(ls "$prefix/bin" | tr '\n' ' ')"
for file in texelforge/RADIdu_RADIdu/Games/Quake/palette.lmp texelforge/RADIdu_RADIdu/Games/HexenII/colormap.lmp \
  texelforge/Manual/index.html applications/texelforge.desktop applications/texelforge.preview.desktop \
  mime/packages/texelforge.xml thumbnailers/texelforge.thumbnailer \
  icons/hicolor/scalable/apps/texelforge.svg icons/hicolor/scalable/mimetypes/application-x-texelforge-wad.svg; do
  [ -s "$share/$file" ] || fail "share/$file was not installed"
done
for size in 16 22 24 32 48 64 128 256 512; do
  for icon in apps/texelforge mimetypes/application-x-texelforge-wad; do
    png=$share/icons/hicolor/${size}x$size/$icon.png
    [ -f "$png" ] || fail "no icon $png"
    [ "$(pngSize "$png")" = "$size $size" ] || fail "$png is $(pngSize "$png"), not $size × $size"
  done
done
# The caches the install updated, without DESTDIR.
for cache in mime/mime.cache applications/mimeinfo.cache icons/hicolor/icon-theme.cache; do
  [ -s "$share/$cache" ] || fail "share/$cache was not made: $(cat "$work/install.log")"
done

desktop-file-validate "$share/applications/texelforge.desktop" "$share/applications/texelforge.preview.desktop" ||
  fail "desktop-file-validate refused a desktop entry"

# WADs by their content, as GNOME's tools see them (without a desktop, xdg-mime asks file(1), which knows
# nothing of shared-mime-info). The installed programs are on the PATH, as the entries' TryExec wants.
cp "$quake" "$work/texturesWithoutExtension"
printf 'PWAD\0\0\0\0\14\0\0\0' >"$work/doom.wad"
(
  export XDG_DATA_DIRS=$share:/usr/share XDG_CURRENT_DESKTOP=GNOME PATH=$prefix/bin:$PATH
  for case in "$quake|application/x-texelforge-wad" "$halflife|application/x-texelforge-wad" \
    "$work/texturesWithoutExtension|application/x-texelforge-wad" "$work/doom.wad|application/x-doom-wad"; do
    file=${case%|*}
    type=$(xdg-mime query filetype "$file")
    [ "$type" = "${case#*|}" ] || fail "xdg-mime says $type of $file, not ${case#*|}"
  done
  # Texelforge opens WADs; the preview is offered beside it ("Open With").
  default=$(xdg-mime query default application/x-texelforge-wad)
  [ "$default" = "texelforge.desktop" ] || fail "xdg-mime opens WADs with '$default'"
  LC_ALL=C gio mime application/x-texelforge-wad >"$work/gio.txt"
  head -n1 "$work/gio.txt" | grep -q ': texelforge\.desktop$' || fail "gio: $(cat "$work/gio.txt")"
  grep -q '^\s*texelforge\.preview\.desktop$' "$work/gio.txt" || fail "the preview is not offered: $(cat "$work/gio.txt")"
)

# The arguments of the installed thumbnailer file's Exec line, with %s, %i and %o filled in as a file manager
# does: the key file's escapes undone, then the words unquoted, then the field codes expanded.
#   thumbnailerCommand FILE SIZE INPUT OUTPUT: sets `command`.
thumbnailerCommand() {
  local line size=$2 input=$3 output=$4
  line=$(sed -n 's/^Exec=//p' "$1")
  line=${line//\\\\/\\}
  eval "set -- $line"
  command=()
  for word in "$@"; do
    case $word in
    %s) command+=("$size") ;;
    %i) command+=("$input") ;;
    %o) command+=("$output") ;;
    *) command+=("${word//%%/%}") ;;
    esac
  done
}
thumbnailer=$share/thumbnailers/texelforge.thumbnailer
[ "$(sed -n 's/^MimeType=//p' "$thumbnailer")" = "application/x-texelforge-wad;" ] || fail "the thumbnailer's MimeType"
tryExec=$(sed -n 's/^TryExec=//p' "$thumbnailer")
[ "$tryExec" = "$prefix/bin/texelforge-thumbnailer" ] || fail "the thumbnailer's TryExec is $tryExec"

mkdir -p "$build/screenshots"
for wad in "$quake" "$halflife" "$data/wad2/trenchbroom_cr8_czg.wad" "$data/wad3/ericw_hl_currents.wad"; do
  [ -f "$wad" ] || continue
  out=$work/thumbnail.png
  rm -f "$out"
  # A file manager's own PATH: the file names its program absolutely.
  thumbnailerCommand "$thumbnailer" 256 "$wad" "$out"
  env PATH=/usr/bin:/bin timeout 10 "${command[@]}" || fail "the thumbnailer ended with $? for $wad"
  [ "$(pngSize "$out")" = "256 256" ] || fail "the thumbnail of $wad is $(pngSize "$out"), not 256 × 256"
  cp "$out" "$build/screenshots/installed-thumbnail-$(basename "$wad" .wad).png"
done
for wad in "$data"/malformed/*; do
  out=$work/damaged.png
  rm -f "$out"
  thumbnailerCommand "$thumbnailer" 256 "$wad" "$out"
  status=0
  timeout 10 "${command[@]}" 2>/dev/null || status=$?
  [ "$status" -ne 124 ] || fail "the thumbnailer took more than 10 s on $wad"
  [ "$status" -ne 0 ] || fail "the thumbnailer succeeded on the damaged $wad"
  [ ! -e "$out" ] || fail "the thumbnailer left output for the damaged $wad"
done

# The installed programs, run from the prefix, find their resources under share/texelforge.
for program in texelforge texelforge-actions texelforge-preview texelforge-thumbnailer; do
  "$prefix/bin/$program" --help >"$work/help.txt" 2>&1 || fail "$program --help ended with $?: $(cat "$work/help.txt")"
  grep -qi "usage" "$work/help.txt" || fail "$program --help printed no usage: $(cat "$work/help.txt")"
done
"$prefix/bin/texelforge-actions" list --json "$quake" >"$work/list.json" 2>"$work/list.err" ||
  fail "texelforge-actions list ended with $?: $(cat "$work/list.err")"
grep -q '^\[{"name":"brick1_s","width":64,"height":64,' "$work/list.json" || fail "texelforge-actions list: $(head -c 300 "$work/list.json")"
"$prefix/bin/texelforge-preview" --png "$work/preview.png" --width 600 "$halflife" >"$work/preview.log" 2>&1 ||
  fail "texelforge-preview --png ended with $?: $(cat "$work/preview.log")"
[ "$(pngSize "$work/preview.png" | cut -d' ' -f1)" -gt 0 ] || fail "texelforge-preview wrote no PNG"

# A package being made: DESTDIR, and a prefix with characters a desktop entry must quote. Nothing outside
# the staging folder changes, no cache is made, and the thumbnailer file names the program as it will be.
stage=$work/stage
odd='/opt/tex elforge "$HOME" 100%'
DESTDIR=$stage cmake --install "$build" --prefix "$odd" >"$work/stage.log" 2>&1 ||
  fail "the install under DESTDIR: $(cat "$work/stage.log")"
[ -x "$stage$odd/bin/texelforge-thumbnailer" ] || fail "nothing installed under DESTDIR: $(cat "$work/stage.log")"
for cache in mime/mime.cache applications/mimeinfo.cache icons/hicolor/icon-theme.cache; do
  [ ! -e "$stage$odd/share/$cache" ] || fail "share/$cache was made under DESTDIR"
done
thumbnailerCommand "$stage$odd/share/thumbnailers/texelforge.thumbnailer" 128 in.wad out.png
[ "${#command[@]}" -eq 5 ] && [ "${command[0]}" = "$odd/bin/texelforge-thumbnailer" ] &&
  [ "${command[*]:1}" = "-s 128 in.wad out.png" ] ||
  fail "the thumbnailer under DESTDIR runs: $(printf '[%s] ' "${command[@]}")"
[ "$(sed -n 's/^TryExec=//p' "$stage$odd/share/thumbnailers/texelforge.thumbnailer")" = "$odd/bin/texelforge-thumbnailer" ] ||
  fail "the thumbnailer's TryExec under DESTDIR"

echo "passed: installed into $prefix, and under DESTDIR"
