#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree: the programs together in
# lib/morfanto, each finding its libraries, the launcher, the desktop entry, the metainfo and the
# icons, and that the installed whisper-cli transcribes with the libraries beside it.
#   install_tree.sh BUILD_DIR IDENTIFIER PRODUCT_NAME WHISPER_MODEL_TOOL
set -euo pipefail
build=$1 id=$2 product=$3 model_tool=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  exit 1
}
lib=$prefix/lib/morfanto

for program in morfanto morfanto-ocr morfanto-say whisper-cli; do
  [ -f "$lib/$program" ] && [ -x "$lib/$program" ] || fail "$program is not installed in lib/morfanto"
done
for library in libwhisper.so libggml.so libggml-base.so libggml-cpu-x64.so libggml-cpu-haswell.so; do
  [ -f "$lib/$library" ] || fail "$library is not installed in lib/morfanto"
done
# Only what the application runs: no test builds, tools or build leftovers.
unexpected=$(find "$lib" -mindepth 1 \
  ! -name morfanto ! -name morfanto-ocr ! -name morfanto-say ! -name whisper-cli \
  ! -name 'libwhisper.so' ! -name 'libggml.so' ! -name 'libggml-base.so' ! -name 'libggml-cpu-*.so')
[ -z "$unexpected" ] || fail "unexpected files in lib/morfanto: $unexpected"

# The launcher runs the application from its own folder, where its programs are.
[ "$(readlink -f "$prefix/bin/morfanto")" = "$(readlink -f "$lib/morfanto")" ] ||
  fail "bin/morfanto does not lead to lib/morfanto/morfanto"

# Every installed program finds all its libraries, and whisper-cli finds its own in its folder.
for elf in "$lib"/*; do
  if ldd "$elf" | grep -q 'not found'; then fail "$(basename "$elf") misses libraries: $(ldd "$elf" | grep 'not found')"; fi
done
for library in libwhisper.so libggml.so libggml-base.so; do
  resolved=$(ldd "$lib/whisper-cli" | awk -v name="$library" '$1 == name { print $3 }')
  [ "$resolved" = "$(readlink -f "$lib/$library")" ] || [ "$resolved" = "$lib/$library" ] ||
    fail "whisper-cli takes $library from '$resolved', not from its own folder"
done

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
# Hints (such as more than one main category) exit 0 but still count: the entry must be clean.
if ! desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || [ -s "$work/desktop.log" ]; then
  fail "desktop-file-validate reports on $id.desktop: $(cat "$work/desktop.log")"
fi
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli rejects $id.metainfo.xml: $(cat "$work/appstream.log")"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Name)" = "$product" ] || fail "the entry's Name is '$(entry Name)'"
[ "$(entry StartupWMClass)" = "$product" ] || fail "the entry's StartupWMClass is '$(entry StartupWMClass)'"
[ "$(entry Icon)" = "$id" ] || fail "the entry's Icon is '$(entry Icon)'"
[ "$(PATH="$prefix/bin:$PATH" command -v "$(entry Exec)")" = "$prefix/bin/morfanto" ] ||
  fail "the entry's command '$(entry Exec)' is not the installed launcher"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not name the desktop entry"

# Each icon in the folder of its size, the picture of that size.
for size in 32x32:32 128x128:128 128x128@2:256 512x512:512; do
  folder=${size%%:*} pixels=${size##*:}
  icon=$prefix/share/icons/hicolor/$folder/apps/$id.png
  if [ ! -f "$icon" ]; then
    fail "no icon in hicolor/$folder"
  elif [ "$(identify -format '%wx%h' "$icon")" != "${pixels}x$pixels" ]; then
    fail "the icon in hicolor/$folder is $(identify -format '%wx%h' "$icon")"
  fi
done

# The installed whisper-cli, on its own, loads a CPU back end from its folder and transcribes.
"$model_tool" "$work/model.bin"
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=2" -ar 16000 -ac 1 \
  "$work/tone.wav"
if ! (cd "$work" && env -i PATH=/usr/bin:/bin "$lib/whisper-cli" -m model.bin -f tone.wav -oj \
  -of result -t 2 >"$work/whisper.out" 2>"$work/whisper.err"); then
  fail "the installed whisper-cli failed: $(tail -5 "$work/whisper.err")"
elif ! grep -q "loaded CPU backend from $lib/libggml-cpu-" "$work/whisper.err"; then
  fail "the installed whisper-cli did not load a CPU back end from its folder: $(grep -i backend "$work/whisper.err")"
elif [ ! -s "$work/result.json" ]; then
  fail "the installed whisper-cli wrote no result"
fi

[ "$failures" -eq 0 ] || exit 1
echo "install tree in order"
