#!/usr/bin/env bash
# Builds the .deb from the build folder and checks it: its control fields and dependencies (the
# libraries the programs link to, found by dpkg-shlibdeps, and the programs and data they run
# with, each a package that apt knows), its file list, and that the programs it unpacks find all
# their libraries.
#   deb.sh BUILD_DIR IDENTIFIER VERSION
set -euo pipefail
build=$1 id=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  exit 1
}
debs=("$work"/out/morfanto_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single morfanto_*.deb" >&2; exit 1; }
deb=${debs[0]}
[ "$(basename "$deb")" = "morfanto_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "the package file is named $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = morfanto ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"

depends=$(field Depends)
names=" $(echo "$depends" | tr ',' '\n' | sed 's/(.*//; s/|.*//; s/ //g' | tr '\n' ' ') "
for needed in \
  libwebkit2gtk-4.1-0 libgtk-3-0 libtesseract5 libespeak-ng1 libgomp1 libpng16-16 \
  libjpeg62-turbo libwebp7 libtiff6 libavif15 libgif7 libfftw3-double3 libcurl4 libbrotli1 \
  ffmpeg tesseract-ocr-eng tesseract-ocr-ita tesseract-ocr-fra tesseract-ocr-deu \
  tesseract-ocr-spa tesseract-ocr-por espeak-ng-data imagemagick libheif-examples \
  gstreamer1.0-plugins-good gstreamer1.0-libav; do
  [[ $names == *" $needed "* ]] || fail "Depends lacks $needed: $depends"
done
# The package's own libraries are not dependencies.
[[ $names != *whisper* && $names != *ggml* ]] || fail "Depends names a library of the package: $depends"
# Every dependency is a package that apt can install (or has installed).
apt-get install -s "$deb" >"$work/apt.log" 2>&1 || fail "apt cannot install the package: $(tail -5 "$work/apt.log")"

dpkg-deb -c "$deb" | awk '{ line = $6; if ($7 == "->") line = line " -> " $8; print line }' >"$work/files"
has() { grep -q -x -F "$1" "$work/files" || fail "the package lacks $1"; }
for program in morfanto morfanto-ocr morfanto-say whisper-cli libwhisper.so libggml.so \
  libggml-base.so libggml-cpu-x64.so libggml-cpu-haswell.so; do
  has "./usr/lib/morfanto/$program"
done
has "./usr/bin/morfanto -> ../lib/morfanto/morfanto"
has "./usr/share/applications/$id.desktop"
has "./usr/share/metainfo/$id.metainfo.xml"
for size in 32x32 128x128 128x128@2 512x512; do has "./usr/share/icons/hicolor/$size/apps/$id.png"; done
outside=$(awk '{ print $1 }' "$work/files" | grep -v -E '^\./(usr/|usr/lib/)?$|^\./usr/(bin|lib/morfanto|share)/' || true)
[ -z "$outside" ] || fail "the package installs outside /usr/bin, /usr/lib/morfanto and /usr/share: $outside"
for test_only in morfanto-e2e morfanto-driver morfanto-whisper-model; do
  ! grep -q "/$test_only\$" "$work/files" || fail "the package holds the test program $test_only"
done

# Unpacked, every program still finds all its libraries (whisper-cli's beside it).
dpkg-deb -x "$deb" "$work/root"
for elf in "$work"/root/usr/lib/morfanto/*; do
  if ldd "$elf" | grep -q 'not found'; then fail "$(basename "$elf") misses libraries: $(ldd "$elf" | grep 'not found')"; fi
done

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb") in order; Depends: $depends"
