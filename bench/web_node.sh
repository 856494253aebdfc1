#!/usr/bin/env bash
# The WebAssembly engine in node against the native orna-cli, on the 8 MiB
# text of bench/measure.sh (the corpus texts joined, cut to the size):
#
#   bench/web_node.sh [ORNA_CLI]    (default build-bench/bin/orna-cli, else build/bin/orna-cli)
#
# Three figures per row, medians of 5 rounds taking the commands in turn:
# the whole process `orna-cli --json --no-stamp --topic т FILE` (and with
# --explain), the whole process `node scripts/web-analyse.mjs FILE --topic т`
# (node's start, the engine's compilation and the file's reading included),
# and the engine's own call (analyseToJson) timed inside one node process
# after a first run. The engine is built with scripts/build-wasm.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${1:-}
if [[ -z $cli ]]; then
  cli=build-bench/bin/orna-cli
  [[ -x $cli ]] || cli=build/bin/orna-cli
fi
corpus=${ORNA_CORPUS:-../shared/corpus}
rounds=${ORNA_MEASURE_ROUNDS:-5}
[[ -x $cli ]] || { echo "web_node.sh: no orna-cli at $cli" >&2; exit 1; }
[[ -d $corpus ]] || { echo "web_node.sh: no corpus at $corpus; set ORNA_CORPUS" >&2; exit 1; }
bash scripts/build-wasm.sh >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "== $cli against the WebAssembly engine in node $(node --version): medians of $rounds rounds (tree at $(git rev-parse --short HEAD 2>/dev/null || echo '?'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
python3 bench/corpus_text.py "$corpus" "$work" 8
python3 - "$cli" "$corpus" "$work" "$rounds" <<'PY'
import glob, os, statistics, subprocess, sys, time

cli, corpus, work, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
MiB = 1 << 20
path = f'{work}/8m.txt'  # made by corpus_text.py

env = dict(os.environ, LC_ALL='C.UTF-8')
def run(argv):
    start = time.perf_counter()
    p = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    out, err = p.communicate()
    wall = time.perf_counter() - start
    if p.returncode != 0:
        sys.exit(f'web_node.sh: {argv[0]} failed: {err.decode(errors="replace")}')
    return wall, out

inside = f'''
import {{ readFileSync }} from 'node:fs';
import {{ createAnalyser, LIST_FILE_NAMES }} from '{os.getcwd()}/web/src/analyser.mjs';
const lists = new Map(LIST_FILE_NAMES.map((n) => [n, readFileSync('lists/' + n)]));
const analyser = await createAnalyser({{ lists }});
const bytes = readFileSync(process.argv[2]);
const explain = process.argv[3] === 'explain';
analyser.analyseToJson(bytes, {{ fileName: 'x', topic: 'т', explain }});
const start = performance.now();
analyser.analyseToJson(bytes, {{ fileName: 'x', topic: 'т', explain }});
console.log((performance.now() - start) / 1000);
'''
with open(f'{work}/inside.mjs', 'w') as f:
    f.write(inside)

rows = {}
for explain in (False, True):
    extra = ['--explain'] if explain else []
    native, web, call = [], [], []
    for _ in range(rounds):
        wall, native_out = run([cli, '--json', '--no-stamp', '--topic', 'т', *extra, path])
        native.append(wall)
        wall, web_out = run(['node', 'scripts/web-analyse.mjs', path, '--topic', 'т', *extra])
        web.append(wall)
        if web_out != native_out:
            sys.exit('web_node.sh: the engine and orna-cli disagree on the text')
        _, out = run(['node', f'{work}/inside.mjs', path, 'explain' if explain else ''])
        call.append(float(out))
    rows[explain] = [statistics.median(x) for x in (native, web, call)]

print()
print('| run | orna-cli (s) | web-analyse.mjs (s) | ratio | analyseToJson call (s) | ratio |')
print('|---|---|---|---|---|---|')
for explain, (n, w, c) in rows.items():
    name = '--json --explain' if explain else '--json'
    print(f'| 8 MiB, {name} | {n:.3f} | {w:.3f} | {w / n:.2f} × | {c:.3f} | {c / n:.2f} × |')
PY
