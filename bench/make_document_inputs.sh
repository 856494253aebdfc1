#!/usr/bin/env bash
# Makes the inputs of orna_documents_bench: the corpus texts joined and cut to
# 8 MiB (Windows-1251, CR LF), that text in KOI8-R, and the .docx, .odt and
# .pdf LibreOffice writes of it. Needs ../shared/corpus (or ORNA_CORPUS),
# iconv and LibreOffice (soffice; Debian: libreoffice-writer-nogui), which
# neither the build nor CI installs. Usage: make_document_inputs.sh OUTDIR
set -euo pipefail
out=${1:?output folder}
corpus=${ORNA_CORPUS:-$(dirname "$0")/../../shared/corpus}
mkdir -p "$out"
find "$corpus" -name '*.txt' | sort | while read -r f; do cat "$f"; printf '\r\n'; done > "$out/all.txt"
# Repeated until 8 MiB, cut at a line end.
: > "$out/text.txt"
while [ "$(stat -c %s "$out/text.txt")" -lt $((8 << 20)) ]; do cat "$out/all.txt" >> "$out/text.txt"; done
head -c $((8 << 20)) "$out/text.txt" | sed '$d' > "$out/cut.txt" && mv "$out/cut.txt" "$out/text.txt"
rm "$out/all.txt"
iconv -f CP1251 -t KOI8-R//TRANSLIT "$out/text.txt" > "$out/text.koi8r.txt"
iconv -f CP1251 -t UTF-8 "$out/text.txt" > "$out/text.utf8.txt"
for fmt in docx odt pdf; do
  soffice --headless --infilter="Text (encoded):UTF8,CRLF,,," --convert-to "$fmt" --outdir "$out" "$out/text.utf8.txt" > /dev/null
  mv "$out/text.utf8.$fmt" "$out/text.$fmt"
done
rm "$out/text.utf8.txt"
ls -l "$out"
