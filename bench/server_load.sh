#!/usr/bin/env bash
# orna-server under load with wrk (Debian's package): requests per second and
# latency percentiles of POST /v2/check (the paragraphs of the corpus texts,
# form-encoded as editors send them) and POST /v1/analyse (the corpus texts
# whole, with a topic line), at 1, 16 and 64 connections, each level for
# ORNA_LOAD_SECONDS (10 by default); against orna-cli on the same texts, one
# process per text and all texts in one process. Not a test: it asserts
# nothing, and prints wrk's errors as they are.
#
#   bench/server_load.sh [build-dir]     (default build-bench, a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
corpus=${ORNA_CORPUS:-../shared/corpus}
lists=${ORNA_BENCH_LISTS:-lists}
seconds=${ORNA_LOAD_SECONDS:-10}
for program in orna-server orna-cli; do
  if [[ ! -x $build/bin/$program ]]; then
    echo "server_load.sh: no $build/bin/$program; build it with:" >&2
    echo "  cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORNA_BUILD_GUI=OFF && cmake --build $build --target orna-server orna-cli" >&2
    exit 1
  fi
done
command -v wrk > /dev/null || { echo "server_load.sh: no wrk (apt install wrk)" >&2; exit 1; }
[[ -d $corpus ]] || { echo "server_load.sh: no corpus at $corpus (ORNA_CORPUS)" >&2; exit 1; }
work=$(mktemp -d)
server_pid=
trap '[[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT

# One request body per line: the paragraphs for /v2/check, the texts for
# /v1/analyse (JSON keeps a text on one line).
python3 - "$corpus" "$work" <<'PY'
import glob, json, os, sys, urllib.parse
corpus, work = sys.argv[1], sys.argv[2]
files = sorted(glob.glob(os.path.join(corpus, "*", "*.txt")))
with open(os.path.join(work, "check.bodies"), "w") as check, open(os.path.join(work, "analyse.bodies"), "w") as analyse:
    for path in files:
        text = open(path, encoding="cp1251").read()
        analyse.write(json.dumps({"text": text, "topic": " "}, ensure_ascii=False) + "\n")
        for paragraph in text.splitlines():
            if paragraph.strip():
                check.write(urllib.parse.urlencode({"text": paragraph, "language": "ru-RU"}) + "\n")
        with open(os.path.join(work, "texts.list"), "a") as names:
            names.write(path + "\n")
PY
cat > "$work/bodies.lua" <<'LUA'
-- Each connection walks the bodies from its own place, one request per body.
local bodies = {}
local path, contentType = nil, nil
function init(args)
  path, contentType = args[1], args[2]
  for line in io.lines(args[3]) do bodies[#bodies + 1] = line end
  counter = math.random(#bodies)
end
function request()
  counter = counter % #bodies + 1
  return wrk.format("POST", path, {["Content-Type"] = contentType}, bodies[counter])
end
LUA

port=$((20000 + RANDOM % 40000))
"$build/bin/orna-server" --lists "$lists" --port "$port" 2> "$work/server.log" &
server_pid=$!
for i in $(seq 1 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/v1/health', timeout=1)" 2>/dev/null && break
  sleep 0.1
done

echo "== orna-server under wrk, ${seconds} s a level (tree at $(git rev-parse --short HEAD 2>/dev/null || echo '?'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
echo "   $(wc -l < "$work/check.bodies") paragraphs and $(wc -l < "$work/texts.list") texts of $corpus"
for route in check analyse; do
  if [[ $route == check ]]; then path=/v2/check; type=application/x-www-form-urlencoded; else path=/v1/analyse; type=application/json; fi
  for connections in 1 16 64; do
    threads=$((connections < 4 ? connections : 4))
    echo "-- POST $path, $connections connections"
    wrk -t "$threads" -c "$connections" -d "${seconds}s" --timeout 30s --latency -s "$work/bodies.lua" \
      "http://127.0.0.1:$port" -- "$path" "$type" "$work/$route.bodies" |
      grep -E 'Requests/sec|requests in|^ +(50|90|99)%|Socket errors|Non-2xx' || true
  done
done

echo "-- orna-cli --json --no-stamp on the same texts"
python3 - "$build/bin/orna-cli" "$lists" "$work/texts.list" <<'PY'
import os, subprocess, sys, time
cli, lists, names = sys.argv[1], sys.argv[2], open(sys.argv[3]).read().split()
start = time.perf_counter()
for path in names:
    subprocess.run([cli, "--json", "--no-stamp", "--topic", " ", "--lists", lists, path], stdout=subprocess.DEVNULL, check=True)
each = time.perf_counter() - start
print(f"   one process per text: {len(names) / each:.1f} texts/s ({1000 * each / len(names):.2f} ms a text)")
for jobs in (1, 16):
    start = time.perf_counter()
    subprocess.run([cli, "--json", "--no-stamp", "--topic", " ", "--lists", lists, "--jobs", str(jobs)] + names,
                   stdout=subprocess.DEVNULL, check=True)
    whole = time.perf_counter() - start
    print(f"   all {len(names)} texts in one process, --jobs {jobs}: {len(names) / whole:.1f} texts/s")
PY
echo "-- server log: $(grep -c ' 200,' "$work/server.log") answers 200, $(grep -cvE ' 200,|слушает' "$work/server.log") other lines"
