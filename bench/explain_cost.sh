#!/usr/bin/env bash
# What --explain costs: the whole process `orna-cli --json --no-stamp --quiet
# --topic т --lists lists FILE` with and without `--explain` on the 8 MiB
# text of measure.sh (the corpus texts joined over and over), each taken in
# turn for a number of rounds (5 by default, ORNA_MEASURE_ROUNDS): medians of
# CPU time, wall time, peak memory and output size, and the ratio of the CPU
# times. Not a test: it asserts nothing.
#
#   bench/explain_cost.sh [build-dir]     (default build-bench, a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
corpus=${ORNA_CORPUS:-../shared/corpus}
lists=${ORNA_BENCH_LISTS:-lists}
rounds=${ORNA_MEASURE_ROUNDS:-5}
if [[ ! -x $build/bin/orna-cli ]]; then
  echo "explain_cost.sh: no $build/bin/orna-cli; build it with:" >&2
  echo "  cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORNA_BUILD_GUI=OFF && cmake --build $build --target orna-cli" >&2
  exit 1
fi
[[ -d $corpus ]] || { echo "explain_cost.sh: no corpus at $corpus (ORNA_CORPUS)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "== $build/bin/orna-cli --json with and without --explain on 8 MiB: medians of $rounds rounds (tree at $(git rev-parse --short HEAD 2>/dev/null || echo '?'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
python3 bench/corpus_text.py "$corpus" "$work" 8
python3 - "$build/bin/orna-cli" "$lists" "$corpus" "$work" "$rounds" <<'PY'
import glob, os, statistics, subprocess, sys, time

cli, lists, corpus, work, rounds = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
MiB = 1 << 20
path = f'{work}/8m.txt'  # made by corpus_text.py

def run(argv):
    start = time.perf_counter()
    with open(f'{work}/out.json', 'wb') as sink:
        p = subprocess.Popen(argv, stdout=sink, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    p.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f'explain_cost.sh: {argv} failed')
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss * 1024, os.path.getsize(f'{work}/out.json')

base = [cli, '--json', '--no-stamp', '--quiet', '--topic', 'т', '--lists', lists]
rows = {'without': base + [path], 'with --explain': base + ['--explain', path]}
samples = {k: [] for k in rows}
for _ in range(rounds):
    for k, argv in rows.items():
        samples[k].append(run(argv))
med = lambda k, i: statistics.median(x[i] for x in samples[k])
print('| orna-cli --json | CPU (s) | wall (s) | peak memory | output |')
print('|---|---:|---:|---:|---:|')
for k in rows:
    print(f'| {k} | {med(k, 0):.3f} | {med(k, 1):.3f} | {med(k, 2) / MiB:.1f} MiB | {med(k, 3) / MiB:.1f} MiB |')
print(f'CPU with --explain ÷ without: {med("with --explain", 0) / med("without", 0):.2f}; '
      f'wall: {med("with --explain", 1) / med("without", 1):.2f}')
PY
