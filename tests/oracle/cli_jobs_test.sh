#!/usr/bin/env bash
# orna-cli --jobs N writes exactly what --jobs 1 writes, for a run list and
# for --batch DIR, with the protocol and with --json, and stops where --jobs 1
# stops. Needs ORNA_CLI and ORNA_LISTS.
set -euo pipefail
cli=${ORNA_CLI:?}
lists=${ORNA_LISTS:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Russian-looking paragraphs in Windows-1251, of different lengths and styles.
para() {
  printf '%s\r\n' "$1" | iconv -f UTF-8 -t CP1251
}
make_text() {  # file repeat paragraph
  local one
  one=$(para "$3" | od -An -tx1 | tr -d ' \n' | sed 's/../\\x&/g')
  : > "$1"
  for ((i = 0; i < $2; i++)); do printf '%b' "$one" >> "$1"; done
}
make_text "$work/a.txt" 90 "Он сказал, что ходил к дому. Иван Петрович видел мир глазами жизни и говорил о деле."
make_text "$work/B.txt" 80 "Система управления информацией организации регулирует технические функции и процессы."
make_text "$work/Отчёт_за_2023-й год.TXT" 80 "В. И. Иванов представил программу. Информационная система предприятия: организация, регион."
make_text "$work/short.txt" 2 "Слишком короткий текст."
: > "$work/empty.txt"
make_text "$work/.hidden.txt" 50 "Скрытый файл не обрабатывается."
mkdir "$work/folder.txt"

compare() {  # description, then the arguments after the options
  local what=$1
  shift
  local rc1=0 rc3=0
  "$cli" --lists "$lists" --no-stamp --jobs 1 "$@" > "$work/out1" 2> "$work/err1" || rc1=$?
  "$cli" --lists "$lists" --no-stamp --jobs 3 "$@" > "$work/out3" 2> "$work/err3" || rc3=$?
  if [[ $rc1 != "$rc3" ]] || ! cmp -s "$work/out1" "$work/out3" || ! cmp -s "$work/err1" "$work/err3"; then
    echo "FAIL: $what differs between --jobs 1 and --jobs 3 (exit $rc1 and $rc3)"
    diff "$work/out1" "$work/out3" | head -20 || true
    diff "$work/err1" "$work/err3" | head -20 || true
    exit 1
  fi
  echo "ok: $what (exit $rc1, $(wc -l < "$work/out1") lines)"
}

compare "batch" --batch "$work"
compare "batch, json" --json --batch "$work"
files=("$work/a.txt" "$work/short.txt" "$work/B.txt" "$work/empty.txt" "$work/a.txt" "$work/B.txt")
compare "run list" "${files[@]}"
compare "run list, json" --json "${files[@]}"
compare "run list, quiet json" --quiet --json "${files[@]}"
compare "a missing file stops the series" "$work/a.txt" "$work/none.txt" "$work/B.txt"
# More files than --jobs 3 keeps waiting for the writer (a few per thread),
# so that its slots go round several times, and a stop far down the list.
long=()
for ((k = 0; k < 40; k++)); do long+=("$work/a.txt" "$work/short.txt" "$work/B.txt"); done
compare "a long run list, json" --json "${long[@]}"
compare "a long run list stopped at its 100th file" "${long[@]:0:99}" "$work/none.txt" "${long[@]}"

# The batch lists the texts by name without regard to case, and nothing else.
"$cli" --lists "$lists" --json --batch "$work" | sed -e 's/^{"file":"\([^"]*\)","topic":"\([^"]*\)".*/\1|\2/' > "$work/listed"
expected=$(printf '%s\n' "$work/a.txt|  a" "$work/B.txt|  b" "$work/empty.txt|  empty" "$work/short.txt|  short" \
  "$work/Отчёт_за_2023-й год.TXT|  отчёт за 2023й год.txt")
if [[ $(cat "$work/listed") != "$expected" ]]; then
  echo "FAIL: the batch listed"
  cat "$work/listed"
  exit 1
fi
echo "ok: batch listing"
