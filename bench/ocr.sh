#!/usr/bin/env bash
# Times morfanto-ocr on a generated A4 page (2480x3508, paragraphs of text) against the tesseract
# command on the same image, and four morfanto-ocr runs at once against one alone.
#   bench/ocr.sh [rounds]     (default 5; each figure is the median of the rounds)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tool="$here/build/bin/morfanto-ocr"
rounds=${1:-5}
magick=/usr/bin/convert
[ -x "$magick" ] || magick=convert
font=/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
[ -f "$font" ] || font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
for need in "$tool" tesseract "$magick"; do
  command -v "$need" >/dev/null || { echo "missing: $need" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
page="$work/page.png"

paragraphs=(
  "Il convertitore prepara ogni file con cura: legge le immagini, riconosce il testo delle pagine e lo scrive nelle righe giuste, nell'ordine in cui una persona lo leggerebbe."
  "Le colonne restano separate e le righe non si mescolano tra loro, anche quando la pagina contiene tabelle, titoli o note a margine scritte in caratteri diversi."
  "Quando il lavoro termina, il programma salva il risultato accanto al file originale con un nome nuovo, senza mai sovrascrivere quello che esiste già nella cartella."
  "Each page is read from top to bottom and from left to right; words that belong to the same line are joined, and a wide gap starts a new column of text."
  "Se una fotografia è stata scattata con il telefono girato, l'immagine viene raddrizzata prima del riconoscimento, così il testo si legge nel verso corretto."
)
args=()
y=190
while [ "$y" -lt 3300 ]; do
  for p in "${paragraphs[@]}"; do
    while IFS= read -r line; do
      [ "$y" -lt 3360 ] || break
      args+=(-annotate "+170+$y" "$line")
      y=$((y + 58))
    done < <(fold -s -w 80 <<<"$p")
    y=$((y + 58))
  done
done
"$magick" -size 2480x3508 xc:white -font "$font" -pointsize 40 -fill black "${args[@]}" "$page"

now() { date +%s%N; }
# Median wall time in milliseconds of `rounds` runs of the given command.
median_ms() {
  local times=() start
  for _ in $(seq "$rounds"); do
    start=$(now)
    "$@" >/dev/null 2>&1
    times+=($(( ($(now) - start) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'
}
# Four copies of the command at once.
four_at_once() {
  local pids=()
  for _ in 1 2 3 4; do "$@" >/dev/null 2>&1 & pids+=($!); done
  wait "${pids[@]}"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

"$tool" "$page" >/dev/null  # warm the file cache
ours=$(median_ms "$tool" "$page")
theirs=$(median_ms tesseract "$page" - -l ita+eng)
theirs_single=$(median_ms env OMP_THREAD_LIMIT=1 tesseract "$page" - -l ita+eng)
four=$(median_ms four_at_once "$tool" "$page")
# The same for the tesseract command on one thread: how much four single-threaded recognitions
# slow each other on this machine whatever the program.
four_single=$(median_ms four_at_once env OMP_THREAD_LIMIT=1 tesseract "$page" - -l ita+eng)

echo "A4 page 2480x3508, median of $rounds rounds"
echo "morfanto-ocr alone:                       ${ours} ms"
echo "tesseract (default threads):              ${theirs} ms"
echo "tesseract (OMP_THREAD_LIMIT=1):           ${theirs_single} ms"
echo "four morfanto-ocr at once (wall):         ${four} ms"
echo "ratio morfanto-ocr / tesseract:           $(ratio "$ours" "$theirs")  (target <= 1.1)"
echo "ratio morfanto-ocr / tesseract 1 thread:  $(ratio "$ours" "$theirs_single")"
echo "four tesseract 1 thread at once (wall):   ${four_single} ms"
echo "ratio four at once / one alone:           $(ratio "$four" "$ours")  (target <= 1.5)"
echo "  same for tesseract on 1 thread:         $(ratio "$four_single" "$theirs_single")"
