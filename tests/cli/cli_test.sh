#!/usr/bin/env bash
# The command-line contract of orna-cli: output forms, topic lines and exit
# statuses. Needs ORNA_CLI (the binary) and ORNA_TESTS (the tests folder).
set -u
cli=${ORNA_CLI:?}
lists=${ORNA_TESTS:?}/fixtures/lists
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

check() {  # name, then a command that must succeed
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $name"; fi
}
contains() { grep -qF -- "$2" "$1"; }
status_is() { [ "$1" -eq "$2" ]; }

# A UTF-8 text of 1000 short words: long enough and clearly "free" with the fixture lists.
words=""
for i in $(seq 1 250); do words+="мирок жизнь ходит ладно "; done
printf '%s\n' "$words" > "$work/Отчёт_за_2023-й год.txt"
printf 'коротко\n' > "$work/short.txt"

"$cli" --no-stamp --lists "$lists" "$work/Отчёт_за_2023-й год.txt" > "$work/out" 2> "$work/err"; rc=$?
check "plain run exits 0" status_is $rc 0
check "protocol starts the run" contains "$work/out" "  Исследование запущено"
check "closing line" grep -qx '  ' "$work/out"
check "verdict dialog on stderr" contains "$work/err" "[Результат] Результат анализа: исследованный текст принадлежит к одному из свободных"
check "no stamp" bash -c "! grep -q '^[0-9]' '$work/out'"

"$cli" --lists "$lists" --quiet --topic "ТЕМА" "$work/Отчёт_за_2023-й год.txt" > "$work/out" 2> "$work/err"
check "stamped lines" grep -qE '^[0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{1,2}:[0-9]{2}:[0-9]{2}  Исследование запущено$' "$work/out"
check "quiet run shows no result dialog" bash -c "[ ! -s '$work/err' ]"

"$cli" --json --lists "$lists" "$work/Отчёт_за_2023-й год.txt" "$work/short.txt" > "$work/out" 2> "$work/err"; rc=$?
check "json exits 0" status_is $rc 0
check "json: one object per file" bash -c "[ \$(wc -l < '$work/out') -eq 2 ]"
check "json: topic from the file name" contains "$work/out" '"topic":"  отчёт за 2023й год"'
check "json: verdict" contains "$work/out" '"verdict":"free","decided_at":"4.3","stopped":null'
check "json: metrics" contains "$work/out" '"metrics":{"symbols":6002,"service_symbols":1002,"words":1001,"avg_word_length":4.995,'
check "json: short text stopped" contains "$work/out" '"verdict":null,"decided_at":null,"stopped":"  Текст для анализа слишком короткий. Его длина составляет 9 символов."'
check "json: dialogs inside" contains "$work/out" '"dialogs":[{"caption":"Предупреждение"'
check "json: nothing on stderr" bash -c "[ ! -s '$work/err' ]"

# --explain: the same object with explain last, its counts the sums of steps
# 3.1 and 3.2 in the protocol.
"$cli" --json --no-stamp --lists "$lists" "$work/Отчёт_за_2023-й год.txt" > "$work/plain.json"
"$cli" --json --no-stamp --explain --lists "$lists" "$work/Отчёт_за_2023-й год.txt" > "$work/out" 2> "$work/err"; rc=$?
check "json explain exits 0" status_is $rc 0
check "json explain: the other fields unchanged" bash -c "sed 's/,\"explain\":.*}\$/}/' '$work/out' | cmp -s - '$work/plain.json'"
check "json explain: marks, counts, profile" grep -qE '"explain":\{"marks":\[\{"start":[0-9]+,"length":[0-9]+,"kind":"(weak|strong|service)","group":"[^"]+"\}.*\],"counts":\{"weak":[0-9]+,"strong":[0-9]+\},"profile":\[\]\}\}$' "$work/out"
weak=$(grep -o 'Шаг 3.1 - выполнен. Сумма - [0-9]*' "$work/out" | grep -o '[0-9]*$')
strong=$(grep -o 'Шаг 3.2 - выполнен. Сумма - [0-9]*' "$work/out" | grep -o '[0-9]*$')
check "json explain: counts are the protocol's sums" contains "$work/out" "\"counts\":{\"weak\":$weak,\"strong\":$strong}"
check "json explain: one mark per counted word" bash -c "[ \$(grep -o '\"kind\":\"weak\"' '$work/out' | wc -l) -eq $weak ]"

"$cli" --csv --lists "$lists" "$work/Отчёт_за_2023-й год.txt" "$work/short.txt" > "$work/out" 2> "$work/err"; rc=$?
check "csv exits 0" status_is $rc 0
check "csv: byte-order mark and header" bash -c "head -c 3 '$work/out' | od -An -tx1 | grep -q 'ef bb bf' && grep -q 'Файл;Тема;Вердикт;Шаг;' '$work/out'"
check "csv: a header and one CR LF line per file" bash -c "[ \$(grep -c \$'\r\$' '$work/out') -eq 3 ]"
check "csv: a decided run" contains "$work/out" $'Отчёт_за_2023-й год.txt;  отчёт за 2023й год;свободные стили;4.3;4,995;'
check "csv: a stopped run has no figures, and says why" contains "$work/out" $'short.txt;  short;остановлен;проверка входных данных: текст короче 5000 знаков;;;;;\r'
check "csv: the dialogs stay on stderr" contains "$work/err" "[Предупреждение]"

# A text that is no Russian prose: the run as ever, a warning beside it.
for i in $(seq 120); do printf 'The quick brown fox jumps over the lazy dog again and again. '; done > "$work/english.txt"
"$cli" --no-stamp --json --lists "$lists" "$work/english.txt" > "$work/out" 2> "$work/err"
check "not Russian: a warning on stderr" contains "$work/err" "english.txt: Текст не похож на русскую прозу: лишь 0 % его букв — кириллица."
check "not Russian: warnings last in the JSON" grep -q '"warnings":\["Текст не похож на русскую прозу: лишь 0 % его букв — кириллица."\]}$' "$work/out"
"$cli" --csv --lists "$lists" "$work/english.txt" > "$work/out" 2> /dev/null
check "not Russian: marked in the CSV" contains "$work/out" $';не похож на русскую прозу\r'

printf '%s' "$words" | "$cli" --no-stamp --json --topic "мир" --lists "$lists" - > "$work/out"
check "standard input" contains "$work/out" '"file":"-","topic":"мир"'

"$cli" --lists "$lists" "$work/missing.txt" > /dev/null 2> "$work/err"; rc=$?
check "missing file exits 3" status_is $rc 3
check "missing file message" contains "$work/err" "missing.txt"
printf 'a\0b' > "$work/bin.txt"
"$cli" --lists "$lists" "$work/bin.txt" > /dev/null 2>&1; rc=$?
check "binary file exits 3" status_is $rc 3

mkdir "$work/badlists" && cp "$lists"/*.qlv "$work/badlists/"
printf 'ход\r\n2,5\r\n' > "$work/badlists/letterssure.qlv"
mixed=""
for i in $(seq 1 100); do mixed+="инфор конец мирок ладно ладно ладно ладно ладно ладно ладно "; done
printf '%s' "$mixed" > "$work/mixed.txt"
"$cli" --no-stamp --lists "$work/badlists" --topic " " "$work/mixed.txt" "$work/mixed.txt" > "$work/out" 2> "$work/err"; rc=$?
check "bad threshold exits 4" status_is $rc 4
check "bad threshold: one run only" bash -c "[ \$(grep -c 'Исследование запущено' '$work/out') -eq 1 ]"
check "bad threshold: the run still ends" contains "$work/out" "  Исследование завершено"
check "bad threshold: dialog names the file" contains "$work/err" "badlists/letterssure.qlv"

# --check-lists: the same lists refused before any run, the file and line named.
"$cli" --check-lists "$work/badlists" > "$work/out" 2> "$work/err"; rc=$?
check "check-lists: a bad threshold exits 2" status_is $rc 2
check "check-lists: names the file" contains "$work/err" "[Ошибка] Ошибка анализатора: в файле со списком $work/badlists/letterssure.qlv порог словарной группы "
check "check-lists: names the line" contains "$work/err" " не является числом: 2,5 (строка 2)."
"$cli" --check-lists "$work/nowhere" > /dev/null 2> "$work/err"; rc=$?
check "check-lists: a missing folder exits 2" bash -c "[ $rc -eq 2 ] && grep -qF 'не найдена папка со списками $work/nowhere' '$work/err'"
"$cli" --lists "$lists" --check-lists > "$work/out" 2> "$work/err"; rc=$?
check "check-lists: fine lists (--lists's) exit 0" bash -c "[ $rc -eq 0 ] && [ ! -s '$work/err' ] && grep -qF '$lists' '$work/out'"

# No --lists and no lists folder where the default looks (the build's
# installed folder is not there before cmake --install): said before any run.
installed=$(cd "$work" && "$cli" --check-lists 2>&1 | grep -o '/[^ ]*lists' | tail -1)
if [ -n "$installed" ] && [ ! -d "$installed" ]; then
  (cd "$work" && "$cli" "$work/short.txt" > "$work/out" 2> "$work/err"); rc=$?
  check "no lists folder at all exits 2" status_is $rc 2
  check "no lists folder at all: said, no run" bash -c "grep -qF 'не найдена папка со списками: нет ни ./lists, ни $installed' '$work/err' && [ ! -s '$work/out' ]"
fi

"$cli" > /dev/null 2>&1; rc=$?
check "no file is a usage error" status_is $rc 2
"$cli" --frobnicate x > /dev/null 2>&1; rc=$?
check "unknown option is a usage error" status_is $rc 2
# Usage errors: exit 2, the program's own message, no run.
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  "$cli" $args > "$work/out" 2> "$work/err"; rc=$?
  check "usage error '$args' exits 2" status_is $rc 2
  check "usage error '$args' says: $message" contains "$work/err" "orna-cli: $message"
  check "usage error '$args' runs nothing" bash -c "[ ! -s '$work/out' ]"
done <<EOF_CASES
--topic|--topic: нужно значение
x.txt --jobs|--jobs: нужно значение
--jobs 0 x.txt|--jobs: нужно число от 1 до 256, а не «0»
--jobs 3x x.txt|--jobs: нужно число от 1 до 256, а не «3x»
-x x.txt|неизвестный параметр -x
--bogus x.txt|неизвестный параметр --bogus
--json=1 x.txt|--json не принимает значения
--json --csv x.txt|--json и --csv нельзя задать вместе
--batch $work x.txt|--batch не принимает ФАЙЛ
--batch $work/none|--batch: нет такой папки: $work/none
--lists $work/none x.txt|--lists: нет такой папки: $work/none
--lists $work/short.txt x.txt|--lists: нет такой папки: $work/short.txt
--encoding ebcdic x.txt|--encoding: неизвестная кодировка «ebcdic»; известны: windows-1251, utf-8
--encoding latin-1 x.txt|--encoding: неизвестная кодировка «latin-1»; известны: windows-1251, utf-8
x.txt --encoding|--encoding: нужно значение
--documents x.txt|--documents действует только вместе с --batch
--check-lists $lists x.txt|--check-lists не принимает ни ФАЙЛ, ни --batch
--explain x.txt|--explain действует только вместе с --json
--json --explain-window 100 x.txt|--explain-window действует только вместе с --explain
--json --explain --explain-window 9 x.txt|--explain-window: нужно число слов от 10 до 1000000, а не «9»
x.txt --json --explain --explain-window|--explain-window: нужно значение
EOF_CASES
# A lists folder that is there but lacks a list is no usage error: the run
# reports the missing list itself and ends.
mkdir "$work/nolists"
"$cli" --no-stamp --lists "$work/nolists" --topic ' ' "$work/Отчёт_за_2023-й год.txt" > "$work/out" 2> "$work/err"; rc=$?
check "a lists folder without lists exits 0" status_is $rc 0
check "a lists folder without lists: the run's own line" contains "$work/out" "  Шаг 2.2 не выполнен: не найден список знаков препинания. Анализ прерван"
check "a lists folder without lists: the run's own dialog" contains "$work/err" "[Ошибка] Ошибка анализатора: не найден файл со списком знаков препинания."
"$cli" --no-stamp --lists /nonexistent --lists "$lists" --topic ' ' -- "$work/short.txt" > "$work/out" 2>&1; rc=$?
check "the last of a repeated option counts, -- ends the options" bash -c "[ $rc -eq 0 ] && grep -q 'составляет 9 символов' '$work/out'"
"$cli" --help > "$work/out"; rc=$?
check "help" bash -c "[ $rc -eq 0 ] && grep -q -- '--json' '$work/out'"
sed -n '1,/^$/p' "$work/out" > "$work/usage"
for option in --topic --lists --no-stamp --quiet --json --explain --explain-window --csv --jobs --batch --encoding --documents --help; do
  check "the usage lines name $option" contains "$work/usage" "$option"
done
check "help points to the manual page" contains "$work/out" "man orna-cli"

# Documents and encodings: the JSON says what was read, the topic of a
# document is the topic of the .txt of its name, --encoding is obeyed, and
# the batch run takes documents only with --documents.
docs=${ORNA_TESTS}/documents/fixtures
mkdir "$work/mixedfolder"
cp "$docs/documents/sci_0036.docx" "$work/mixedfolder/Отчёт_за_2023-й год.docx"
cp "$work/Отчёт_за_2023-й год.txt" "$work/mixedfolder/"
"$cli" --json --lists "$lists" "$work/mixedfolder/Отчёт_за_2023-й год.docx" > "$work/out" 2> "$work/err"; rc=$?
check "a document exits 0" status_is $rc 0
check "json: the new fields come last" contains "$work/out" '"format":"docx","encoding":"utf-8","replaced":0}'
check "json: a document's topic is its .txt's" contains "$work/out" '"topic":"  отчёт за 2023й год"'
"$cli" --json --lists "$lists" "$work/Отчёт_за_2023-й год.txt" > "$work/out"
check "json: a UTF-8 text says so" contains "$work/out" '"format":"txt","encoding":"utf-8","replaced":0}'
"$cli" --json --lists "$lists" --encoding KOI8-R "$docs/source/sci_0036.txt" > "$work/out"
check "--encoding overrides the statistics" contains "$work/out" '"encoding":"koi8-r"'
"$cli" --json --lists "$lists" --batch "$work/mixedfolder" > "$work/out"
check "batch takes *.txt only by default" bash -c "[ \$(wc -l < '$work/out') -eq 1 ]"
"$cli" --json --lists "$lists" --batch "$work/mixedfolder" --documents > "$work/out"
check "batch --documents takes documents too" bash -c "[ \$(wc -l < '$work/out') -eq 2 ] && grep -q '\"format\":\"docx\"' '$work/out'"
"$cli" --json --lists "$lists" "$docs/documents/sci_0036.doc" "$docs/documents/sci_0036.djvu" > "$work/out"; rc=$?
check "a .doc and a DjVu exit 0" status_is $rc 0
check "json: a .doc says so" contains "$work/out" '"format":"doc","encoding":null,"replaced":0}'
check "json: a DjVu says so" contains "$work/out" '"format":"djvu","encoding":null,"replaced":0}'
"$cli" --lists "$lists" "$docs/hostile/scan.djvu" > /dev/null 2> "$work/err"; rc=$?
check "a DjVu scan exits 3" status_is $rc 3
check "a DjVu scan says there is no text layer" contains "$work/err" "в DjVu нет текстового слоя"
# A batch with documents goes on past a file it cannot read: a row with the
# reason and a protocol line for it, the files after it analysed, exit 3 at
# the end. Without --documents the batch still ends at a .txt it cannot read.
mkdir -p "$work/badfolder"
cp "$docs/source/sci_0036.txt" "$work/badfolder/a.txt"
cp "$docs/documents/jour_0117.doc" "$work/badfolder/b.doc"
cp "$docs/hostile/password.docx" "$work/badfolder/c.docx"
printf 'x\0y' > "$work/badfolder/d.txt"
cp "$docs/source/jour_0117.txt" "$work/badfolder/e.txt"
"$cli" --csv --lists "$lists" --batch "$work/badfolder" --documents > "$work/out" 2> "$work/err"; rc=$?
check "batch --documents: a file not read exits 3 at the end" status_is $rc 3
check "batch --documents: a row for every file" bash -c "[ \$(wc -l < '$work/out') -eq 6 ]"
check "batch --documents: the reason in the step column" contains "$work/out" "c.docx;  c;;файл не прочитан: документ защищён паролем"
check "batch --documents: the files after it analysed" contains "$work/out" "e.txt;  e;не классифицирован;4.14"
"$cli" --no-stamp --lists "$lists" --batch "$work/badfolder" --documents > "$work/out" 2> /dev/null
check "batch --documents: a protocol line for it" contains "$work/out" "  Файл d.txt не прочитан: файл не похож на текст (в нём есть нулевые байты). Файл пропущен"
"$cli" --csv --lists "$lists" --batch "$work/badfolder" > "$work/out" 2> /dev/null; rc=$?
check "batch without documents ends at the file" bash -c "[ $rc -eq 3 ] && [ \$(wc -l < '$work/out') -eq 2 ]"
printf 'αβγδ %.0s' $(seq 1 2000) > "$work/greek.txt"
"$cli" --lists "$lists" --topic ' ' --quiet "$work/greek.txt" > /dev/null 2> "$work/err"; rc=$?
check "lost letters: the run goes on" status_is $rc 0
check "lost letters: a line on stderr" contains "$work/err" "не помещаются в кодировку Windows-1251"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
