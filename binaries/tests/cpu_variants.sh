#!/usr/bin/env bash
# whisper-cli runs on any x86-64 processor: it loads, from its own folder, the CPU back end built
# for the best feature level that this processor has, and the plain x86-64 back end alone is
# enough. The code that runs before a back end is chosen (whisper-cli, its libraries) and the
# plain back end hold no instruction beyond baseline x86-64 (SSE2).
#   cpu_variants.sh BIN_DIR WHISPER_MODEL_TOOL
set -euo pipefail
bin=$1 model_tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

"$model_tool" "$work/model.bin"
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=2" -ar 16000 -ac 1 \
  "$work/tone.wav"

# Runs whisper-cli from FOLDER; sets `chosen` to the back end file it loaded.
transcribe() {
  local folder=$1 name=$2
  chosen=
  if ! (cd "$work" && "$folder/whisper-cli" -m model.bin -f tone.wav -oj -of "$name" -t 2 \
    >"$work/$name.out" 2>"$work/$name.err"); then
    fail "$name: whisper-cli failed: $(tail -5 "$work/$name.err")"
    return
  fi
  [ -s "$work/$name.json" ] || fail "$name: whisper-cli wrote no result"
  chosen=$(sed -n 's/.*loaded CPU backend from \(.*\)$/\1/p' "$work/$name.err")
}

# The feature levels whisper-cli may choose, with the processor flags each needs (flags as
# /proc/cpuinfo names them).
declare -A needs=(
  [x64]="" [sse42]="sse4_2" [sandybridge]="sse4_2 avx" [ivybridge]="sse4_2 avx f16c"
  [piledriver]="sse4_2 avx f16c fma" [haswell]="sse4_2 avx f16c fma avx2 bmi2"
)
flags=" $(grep -m1 '^flags' /proc/cpuinfo | cut -d: -f2) "
has_all() {
  local flag
  for flag in $1; do [[ $flags == *" $flag "* ]] || return 1; done
}

transcribe "$bin" built
case "$chosen" in
  "$bin"/libggml-cpu-*.so) ;;
  *) fail "whisper-cli did not load a CPU back end from its folder (loaded '$chosen')" ;;
esac
level=$(basename "$chosen" .so)
level=${level#libggml-cpu-}
if [ -n "${needs[$level]+set}" ]; then
  has_all "${needs[$level]}" || fail "whisper-cli chose $level, which this processor cannot run"
fi
# Where the processor has AVX2 and FMA, a level that uses them (or a higher one) is chosen.
if has_all "${needs[haswell]}"; then
  case "$level" in
    x64 | sse42 | sandybridge | ivybridge | piledriver) fail "whisper-cli chose $level on a processor with AVX2" ;;
  esac
fi

# The plain x86-64 back end alone: what a processor without SSE4.2 or AVX loads.
plain=$work/plain
mkdir "$plain"
cp "$bin/whisper-cli" "$bin/libwhisper.so" "$bin/libggml.so" "$bin/libggml-base.so" \
  "$bin/libggml-cpu-x64.so" "$plain/"
transcribe "$plain" plain
[ "$chosen" = "$plain/libggml-cpu-x64.so" ] || fail "without the other levels, whisper-cli loaded '$chosen'"

# A back end lying in the working folder (the user's, wherever the application was started) is
# never loaded: loading it would run its code.
printf '%s\n' '#include <stdio.h>' \
  '__attribute__((constructor)) static void planted(void) { fclose(fopen("planted-ran", "w")); }' \
  >"$work/planted.c"
cc -shared -fPIC -o "$work/libggml-cpu-zen9.so" "$work/planted.c"
transcribe "$plain" planted
[ ! -e "$work/planted-ran" ] || fail "whisper-cli loaded a back end from its working folder"
[ "$chosen" = "$plain/libggml-cpu-x64.so" ] || fail "with a back end in the working folder, whisper-cli loaded '$chosen'"

# Instructions that a baseline x86-64 processor refuses, in that code: AVX, AVX2, FMA, F16C and
# AVX-512 (VEX and EVEX forms, all named v...), BMI1/BMI2, POPCNT, SSSE3, SSE4.1 and SSE4.2.
# (LZCNT and TZCNT are left out: older processors run them as BSR and BSF, and the FLAC reader
# uses LZCNT only where the processor reports it.)
beyond='^(v[a-z0-9]+|andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|popcnt|pshufb|palignr|pmaddubsw|pmulhrsw|phadd[a-z]*|phsub[a-z]*|psign[bwd]|pabs[bwd]|pblendvb|pblendw|blendv?p[sd]|ptest|pmovzx[a-z]*|pmovsx[a-z]*|pmulld|pmuldq|pminsb|pminuw|pminsd|pminud|pmaxsb|pmaxuw|pmaxsd|pmaxud|round[ps][sd]|dpp[sd]|insertps|extractps|pextr[bdq]|pinsr[bdq]|packusdw|pcmpeqq|pcmpgtq|crc32[a-z]*|pcmp[ei]str[im])$'
for file in whisper-cli libwhisper.so libggml.so libggml-base.so libggml-cpu-x64.so; do
  found=$(objdump -d --no-show-raw-insn "$bin/$file" | awk -F'\t' 'NF >= 2 { split($2, w, " "); print w[1] }' |
    grep -E -x "$beyond" | sort | uniq -c | sort -rn | head -5 | tr -s ' \n' ' ' || true)
  [ -z "$found" ] || fail "$file holds instructions beyond baseline x86-64: $found"
done

[ "$failures" -eq 0 ] || exit 1
echo "whisper-cli chose $level; the plain x86-64 back end works alone"
