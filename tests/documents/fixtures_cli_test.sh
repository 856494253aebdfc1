#!/usr/bin/env bash
# Every fixture made by a real producer (LibreOffice, pandoc, pdf2djvu, iconv) gives,
# through orna-cli --json and the shipped word lists, the verdict and the
# deciding step of its source .txt, with a word count within 1 % (2 % for PDF
# and DjVu).
# Needs ORNA_CLI, ORNA_SOURCE (the source folder) and python3.
set -u
cli=${ORNA_CLI:?}
src=${ORNA_SOURCE:?}
fixtures=$src/tests/documents/fixtures
cd "$src" || exit 1
status=0
for base in sci_0036 jour_0117; do
  files=("$fixtures/source/$base.txt")
  for dir in koi8-r cp866 maccyrillic utf-16le utf-16be utf-8 utf-8-bom; do files+=("$fixtures/$dir/$base.txt"); done
  for ext in docx doc odt rtf pdf djvu epub fb2 fb2.zip html; do files+=("$fixtures/documents/$base.$ext"); done
  "$cli" --json --no-stamp --lists lists "${files[@]}" > "${TMPDIR:-/tmp}/orna-fixtures-$$.json" || { echo "FAIL: orna-cli exited $? on $base"; status=1; continue; }
  python3 - "${TMPDIR:-/tmp}/orna-fixtures-$$.json" <<'PY' || status=1
import json, sys
runs = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
source, failed = runs[0], False
for run in runs[1:]:
    limit = 0.02 if run["format"] in ("pdf", "djvu") else 0.01
    words, expected = run["metrics"]["words"], source["metrics"]["words"]
    same = (run["verdict"], run["decided_at"], run["topic"]) == (source["verdict"], source["decided_at"], source["topic"])
    if not same or abs(words - expected) > limit * expected:
        failed = True
        print(f"FAIL: {run['file']}: {run['verdict']} at {run['decided_at']}, {words} words, topic {run['topic']!r};"
              f" the source: {source['verdict']} at {source['decided_at']}, {expected} words")
    else:
        print(f"ok   {run['file'].split('/fixtures/')[1]}: {run['format']}/{run['encoding']} {run['verdict']} {run['decided_at']} {words} words")
sys.exit(1 if failed else 0)
PY
  rm -f "${TMPDIR:-/tmp}/orna-fixtures-$$.json"
done

# The zip and markup readers come from their module, loaded when such a
# document comes: orna-cli itself needs none of their libraries, and a copy
# of orna-cli without the module beside it (and none installed) reads plain
# text and refuses a .docx with the reason.
if command -v readelf > /dev/null; then
  needed=$(readelf -d "$cli" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p' | tr '\n' ' ')
  for lib in libzip libxml2 libpugixml libicu libcrypto libpoppler; do
    [[ $needed == *"$lib"* ]] && { echo "FAIL: orna-cli needs $lib: $needed"; status=1; }
  done
fi
alone=$(mktemp -d)
cp "$cli" "$alone/orna-cli"
if ! ls /usr/libexec/orna/orna-markup-readers.so /usr/local/libexec/orna/orna-markup-readers.so > /dev/null 2>&1; then
  "$alone/orna-cli" --no-stamp --quiet --topic т --lists lists "$fixtures/source/sci_0036.txt" > /dev/null ||
    { echo "FAIL: orna-cli without the module does not read a text"; status=1; }
  message=$("$alone/orna-cli" --no-stamp --quiet --topic т --lists lists "$fixtures/documents/sci_0036.docx" 2>&1 > /dev/null)
  [[ $message == *"не найден модуль чтения orna-markup-readers.so"* ]] ||
    { echo "FAIL: orna-cli without the module: $message"; status=1; }
fi
rm -rf "$alone"
exit $status
