#!/usr/bin/env bash
# orna-server as a program: its command line, the warning for an address
# beyond loopback, a port already taken, and /v1/analyse against orna-cli
# --json --no-stamp on the same texts. Loopback only. Needs ORNA_SERVER,
# ORNA_CLI and ORNA_SOURCE.
set -u
server=${ORNA_SERVER:?}
cli=${ORNA_CLI:?}
source_dir=${ORNA_SOURCE:?}
lists=$source_dir/lists
fixtures=$source_dir/tests/documents/fixtures
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
passed=0 failed=0
check() {  # name, then a command that must succeed
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $name"; fi
}
status_is() { [ "$1" -eq "$2" ]; }
contains() { grep -qF -- "$2" "$1"; }

"$server" --help > "$work/out"; rc=$?
check "help exits 0" status_is $rc 0
check "help in Russian" contains "$work/out" "Запуск: orna-server"
"$server" --version > "$work/out"; check "version" contains "$work/out" "orna-server "
for bad in "--port 0" "--port x" "--target grand" "--threads 0" "--timeout 0" "--lists $work/none" "--bogus" "--host"; do
  # shellcheck disable=SC2086
  "$server" $bad > /dev/null 2> "$work/err"; rc=$?
  check "$bad is refused" status_is $rc 2
  check "$bad says why" grep -q "^orna-server: " "$work/err"
done

# An address that is not loopback: the warning comes first; this one is no
# address of this machine, so nothing listens.
"$server" --lists "$lists" --host 192.0.2.1 --port 18999 > /dev/null 2> "$work/err"; rc=$?
check "foreign address: cannot bind" status_is $rc 3
check "foreign address: warned" contains "$work/err" "внимание: адрес 192.0.2.1 открыт не только этой машине"

# A server on a free port (a few tries), until it answers /v1/health.
start_server() {  # log file, then options; sets port and the pid
  local log=$1; shift
  local try
  for try in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 40000))
    "$server" --lists "$lists" --port "$port" "$@" 2> "$log" &
    local pid=$!
    local i
    for i in $(seq 1 50); do
      if python3 - "$port" <<'PY' 2>/dev/null; then pids+=("$pid"); return 0; fi
import sys, urllib.request
urllib.request.urlopen(f"http://127.0.0.1:{sys.argv[1]}/v1/health", timeout=1).read()
PY
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  done
  return 1
}
check "server starts" start_server "$work/log"
check "loopback: no warning" bash -c "! grep -q 'внимание' '$work/log'"
check "says where it listens" contains "$work/log" "слушает http://127.0.0.1:$port"

"$server" --lists "$lists" --port "$port" > /dev/null 2> "$work/err"; rc=$?
check "port taken: exit 3" status_is $rc 3
check "port taken: says so" contains "$work/err" "не удалось занять адрес 127.0.0.1:$port"

# /v1/analyse is orna-cli --json --no-stamp for the same text and topic line.
post_analyse() {  # file, explain (0 or 1) -> the answer's body on stdout
  python3 - "$port" "$1" "$2" <<'PY'
import json, sys, urllib.request
port, path, explain = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
body = {"text": open(path, encoding="utf-8").read(), "topic": "Информационные системы"}
if explain:
    body["explain"] = True
    body["explain_window"] = 200
request = urllib.request.Request(f"http://127.0.0.1:{port}/v1/analyse", data=json.dumps(body).encode(),
                                 headers={"Content-Type": "application/json"})
sys.stdout.buffer.write(urllib.request.urlopen(request, timeout=60).read())
PY
}
for file in "$fixtures"/utf-8/*.txt "$fixtures"/utf-8-bom/*.txt; do
  post_analyse "$file" 0 > "$work/server.json"
  "$cli" --lists "$lists" --json --no-stamp --topic "Информационные системы" - < "$file" > "$work/cli.json"
  check "analyse = orna-cli: $(basename "$file")" cmp -s "$work/server.json" "$work/cli.json"
  post_analyse "$file" 1 > "$work/server.json"
  "$cli" --lists "$lists" --json --no-stamp --explain --explain-window 200 --topic "Информационные системы" - < "$file" > "$work/cli.json"
  check "analyse explain = orna-cli --explain: $(basename "$file")" cmp -s "$work/server.json" "$work/cli.json"
done
check "the log names no text" bash -c "! grep -q 'Информационные' '$work/log'"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
