#!/usr/bin/env bash
# Recognises a generated A4 page (2480x3508, paragraphs of text) with morfanto-ocr and with the
# tesseract command, each as whole processes, in turn on the same CPUs:
#   1. morfanto-ocr against tesseract as it runs by default (all the threads OpenMP gives it);
#   2. the same against tesseract on one thread (OMP_THREAD_LIMIT=1), the work morfanto-ocr does;
#   3. four morfanto-ocr at once against four tesseract at once (by default).
#   bench/ocr.sh [pairs]     (default 5)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
pairs=${1:-5}
tool="$bin/morfanto-ocr"
magick=/usr/bin/convert
[ -x "$magick" ] || magick=convert
font=/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
[ -f "$font" ] || font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
need tesseract "$magick"
build_targets bench-pair morfanto-ocr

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

# morfanto-ocr's default languages are Italian and English.
tesseract=(tesseract "$page" - -l ita+eng)
pair -n "$pairs" --title "A4 page: morfanto-ocr vs tesseract" \
  -- "$tool" "$page" -- "${tesseract[@]}"
echo
pair -n "$pairs" --title "A4 page: morfanto-ocr vs tesseract on one thread" \
  -- "$tool" "$page" -- env OMP_THREAD_LIMIT=1 "${tesseract[@]}"
echo
pair -n "$pairs" --copies 4 --title "A4 page, four at once: morfanto-ocr vs tesseract" \
  -- "$tool" "$page" -- "${tesseract[@]}"
