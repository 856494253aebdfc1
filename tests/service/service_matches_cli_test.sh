#!/usr/bin/env bash
# The analysis service records what orna-cli --json --no-stamp prints, field
# for field: on every document fixture (each encoding and format, and the
# hostile ones that are refused), with the shipped and the fixture lists,
# with and without --explain, with a topic and from the file name, with a
# chosen encoding, and with the bytes handed over instead of a path (as
# standard input is). Needs ORNA_CLI, ORNA_SERVICE_JSON and ORNA_SOURCE.
set -u
cli=${ORNA_CLI:?}
service=${ORNA_SERVICE_JSON:?}
source_dir=${ORNA_SOURCE:?}
fixtures=$source_dir/tests/documents/fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

same() {  # name, then the options both take, then the file
  local name=$1; shift
  local file=${*: -1}
  local options=("${@:1:$#-1}")
  "$cli" --json --no-stamp "${options[@]}" "$file" > "$work/cli" 2> /dev/null; local cli_rc=$?
  "$service" "${options[@]}" "$file" > "$work/service" 2> /dev/null; local service_rc=$?
  # orna-cli exits 3 for a file it could not read, and so does the tool.
  if cmp -s "$work/cli" "$work/service" && [ $((cli_rc == 3)) -eq $((service_rc == 3)) ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $name ($file): orna-cli exit $cli_rc, service exit $service_rc"
    diff <(tr ',' '\n' < "$work/cli") <(tr ',' '\n' < "$work/service") | head -8
  fi
}

# A text of 1000 short words, "free" with the fixture lists, and a short one.
words=""
for i in $(seq 1 250); do words+="мирок жизнь ходит ладно "; done
printf '%s\n' "$words" > "$work/Отчёт_за_2023-й год.txt"
printf 'коротко\n' > "$work/short.txt"

mapfile -t documents < <(find "$fixtures" -type f | sort)
for lists in "$source_dir/lists" "$source_dir/tests/fixtures/lists"; do
  for file in "${documents[@]}" "$work/Отчёт_за_2023-й год.txt" "$work/short.txt"; do
    same "plain" --lists "$lists" "$file"
    same "explain" --lists "$lists" --explain "$file"
  done
done
lists=$source_dir/lists
for file in "$fixtures"/source/*.txt "$fixtures"/documents/*.docx; do
  same "topic" --lists "$lists" --topic "Правовое ГОСУДАРСТВО" --explain "$file"
  same "empty topic" --lists "$lists" --topic "" "$file"
  same "small window" --lists "$lists" --explain --explain-window 10 "$file"
done
same "chosen encoding" --lists "$lists" --encoding koi8-r --explain "$fixtures/koi8-r/jour_0117.txt"
same "wrong chosen encoding" --lists "$lists" --encoding cp866 "$fixtures/koi8-r/jour_0117.txt"
same "missing file" --lists "$lists" "$work/no such file.txt"
same "lists folder without lists" --lists "$work" "$fixtures/source/jour_0117.txt"

# The bytes handed over: what orna-cli gives for standard input.
for file in "$fixtures"/utf-8/*.txt "$fixtures"/documents/jour_0117.odt "$work/short.txt"; do
  "$cli" --json --no-stamp --lists "$lists" --topic "тема" --explain - < "$file" > "$work/cli" 2> /dev/null
  "$service" --lists "$lists" --topic "тема" --explain --stdin "$file" > "$work/service" 2> /dev/null
  if cmp -s "$work/cli" "$work/service"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: bytes of $file"; fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
