#!/usr/bin/env bash
# The measurements of bench/README.md.
#
#   bench/measure.sh [--rows] [--jobs] [build-dir]
#
# Always: the whole process `orna-cli --quiet --no-stamp --topic т --lists
# lists FILE` on texts of 8, 32 and 127 MiB (corpus texts joined), beside
# `wc -w` on the same file: CPU time, wall time, peak memory and the ratio of
# the CPU times; and `orna-cli --csv --lists lists --batch DIR` over folders
# of 2 000 and 20 000 symbolic links to the corpus texts, beside `wc -w` over
# the 2 000 files. Medians of 5 rounds, each round taking every command in
# turn, so that a neighbour's burst of work falls on all of them alike; the
# six figures of the goals come last. The CPU time is the better figure on a shared
# machine; the wall time is given too. wc -w runs in the C locale: in a UTF-8
# locale it decodes every byte of a Windows-1251 text as a broken character
# and takes eight times as long, which would flatter the ratio.
# With valgrind installed, the instruction counts follow (callgrind, which a
# loaded machine cannot move): the 8 MiB text, one small corpus text as a
# whole process, orna-cli --version alone, and --csv --batch over 200 corpus
# texts, each beside wc -w on the same bytes.
# --rows: the Google Benchmark rows (medians of 5 repetitions).
# --jobs: --jobs 2 against --jobs 1 over 200 corpus texts.
#
# build-dir (default build-bench) is a Release build. When it has no orna-cli
# the script builds one there, and stops with the commands to run when it
# cannot.
set -euo pipefail
cd "$(dirname "$0")/.."

rows=0 jobs=0 build=build-bench
for arg in "$@"; do
  case $arg in
    --rows) rows=1 ;;
    --jobs) jobs=1 ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    -*) echo "measure.sh: unknown option $arg" >&2; exit 2 ;;
    *) build=$arg ;;
  esac
done
corpus=${ORNA_CORPUS:-../shared/corpus}
lists=${ORNA_BENCH_LISTS:-lists}
rounds=${ORNA_MEASURE_ROUNDS:-5}

how_to_build="cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORNA_BUILD_BENCH=ON -DORNA_BUILD_GUI=OFF
  cmake --build $build --target orna-cli orna_bench"
targets=(orna-cli)
((rows)) && targets+=(orna_bench)
missing=0
for t in "${targets[@]}"; do [[ -x $build/bin/$t ]] || missing=1; done
if ((missing)); then
  echo "== $build has no ${targets[*]}: building it (Release)" >&2
  flags=(-DCMAKE_BUILD_TYPE=Release -DORNA_BUILD_GUI=OFF)
  ((rows)) && flags+=(-DORNA_BUILD_BENCH=ON)
  command -v ccache > /dev/null && flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  if ! { cmake -S . -B "$build" -G Ninja "${flags[@]}" > /dev/null &&
         cmake --build "$build" --target "${targets[@]}" -j2 > /dev/null; }; then
    echo "measure.sh: could not build ${targets[*]} in $build. Build it with:" >&2
    echo "  $how_to_build" >&2
    exit 1
  fi
fi
type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[[ $type == Release ]] || echo "measure.sh: warning: $build is a '${type:-unknown}' build, not Release" >&2
if [[ ! -d $corpus ]]; then
  echo "measure.sh: no corpus at $corpus; set ORNA_CORPUS to a folder of Windows-1251 texts" >&2
  exit 1
fi
if [[ ! -x /usr/bin/time ]]; then
  echo "measure.sh: needs GNU time (/usr/bin/time, Debian package time)" >&2
  exit 1
fi
if [[ ! -d $lists ]]; then
  echo "measure.sh: no word lists at $lists; set ORNA_BENCH_LISTS" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== $build/bin/orna-cli against wc -w: medians of $rounds rounds (tree at $(git rev-parse --short HEAD 2>/dev/null || echo '?'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
python3 bench/corpus_text.py "$corpus" "$work" 8 32 127
# python3 here is only a timer: os.wait4 gives each child's own CPU time and
# peak memory, finer than /usr/bin/time's hundredths.
python3 - "$build/bin/orna-cli" "$lists" "$corpus" "$work" "$rounds" <<'PY'
import glob, os, statistics, subprocess, sys, time

cli, lists, corpus, work, rounds = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
MiB = 1 << 20
sizes = [8, 32, 127]

files = {s: f'{work}/{s}m.txt' for s in sizes}

# The peak memory comes from GNU time around the command: Linux counts into
# a child's peak the memory of the process it was started from, and this
# script holds megabytes of text, more than orna-cli takes for a small file.
# The CPU time of the two (time's own is a millisecond) comes from wait4.
peak_file = f'{work}/peak'
def run(argv, env=None):
    start = time.perf_counter()
    p = subprocess.Popen(['/usr/bin/time', '-f', '%M', '-o', peak_file] + argv,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    err = p.stderr.read()
    p.stderr.close()
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit(f'measure.sh: {argv[0]} failed ({p.returncode}): {err.decode(errors="replace")}')
    with open(peak_file) as f:
        peak = int(f.read().split()[-1]) * 1024
    return usage.ru_utime + usage.ru_stime, wall, peak

cmd = lambda f: [cli, '--quiet', '--no-stamp', '--topic', 'т', '--lists', lists, f]
# The decision of each size, once: the same step shows the same path.
steps = {}
for s in sizes:
    out = subprocess.run(cmd(files[s]), capture_output=True, check=True).stdout.decode()
    done = [l.strip().split(' - ')[0] for l in out.splitlines() if 'Дополнительный анализ не требуется' in l or 'не удалось однозначно' in l]
    steps[s] = done[-1].replace('Шаг ', '') if done else 'stopped'

# Folders of many small texts: links to the corpus texts, numbered so that
# every name is new.
corpus_files = sorted(glob.glob(corpus + '/**/*.txt', recursive=True))
folders = {}
for n in (2000, 20000):
    folder = f'{work}/batch{n}'
    os.mkdir(folder)
    for i in range(n):
        target = os.path.abspath(corpus_files[i % len(corpus_files)])
        os.symlink(target, f'{folder}/{i:05d}_{os.path.basename(target)}')
    folders[n] = folder
small_files = sorted(glob.glob(folders[2000] + '/*.txt'))
batch_cmd = lambda n: [cli, '--csv', '--lists', lists, '--batch', folders[n]]

samples = {s: [] for s in sizes}
batch = {n: [] for n in folders}
batch_wc = []
for _ in range(rounds):
    for s in sizes:
        wc_cpu, wc_wall, _ = run(['wc', '-w', files[s]], env=dict(os.environ, LC_ALL='C'))
        cpu, wall, rss = run(cmd(files[s]))
        samples[s].append((cpu, wall, rss, wc_cpu, cpu / wc_cpu if wc_cpu > 0 else float('inf')))
    wc_cpu, _, _ = run(['wc', '-w'] + small_files, env=dict(os.environ, LC_ALL='C'))
    batch_wc.append(wc_cpu)
    for n in folders:
        batch[n].append(run(batch_cmd(n)))

med = lambda s, i: statistics.median(x[i] for x in samples[s])
print('| text | decided at | CPU (s) | wall (s) | peak memory | ÷ text | wc -w CPU (s) | CPU ÷ wc -w | CPU per MiB (ms) |')
print('|---|---|---:|---:|---:|---:|---:|---:|---:|')
for s in sizes:
    cpu, wall, rss, wc, ratio = (med(s, i) for i in range(5))
    print(f'| {s} MiB | {steps[s]} | {cpu:.3f} | {wall:.3f} | {rss / MiB:.1f} MiB | {rss / (s * MiB):.2f} | '
          f'{wc:.3f} | {ratio:.1f} | {cpu * 1000 / s:.1f} |')
base = med(sizes[0], 0) / sizes[0]
print(f'CPU per byte at {sizes[-1]} MiB ÷ at {sizes[0]} MiB: {med(sizes[-1], 0) / sizes[-1] / base:.2f}')
print()
print('| orna-cli --csv --batch | CPU (s) | wall (s) | peak memory |')
print('|---|---:|---:|---:|')
bmed = lambda n, i: statistics.median(x[i] for x in batch[n])
for n in folders:
    print(f'| {n} texts | {bmed(n, 0):.3f} | {bmed(n, 1):.3f} | {bmed(n, 2) / MiB:.1f} MiB |')
wc_small = statistics.median(batch_wc)
print(f'wc -w over the 2000 files: {wc_small:.3f} s CPU')
print()
print('| goal | measured | target |')
print('|---|---:|---:|')
ratio8 = statistics.median(x[4] for x in samples[8])
print(f'| one 8 MiB text, CPU ÷ wc -w | {ratio8:.2f} | ≤ 2.5 |')
print(f'| 2 000 texts --csv --batch, CPU ÷ wc -w over them | {bmed(2000, 0) / wc_small:.2f} | ≤ 2.5 |')
print(f'| peak memory ÷ text, 8 MiB | {med(8, 2) / (8 * MiB):.2f} | ≤ 3 |')
print(f'| peak memory ÷ text, 32 MiB | {med(32, 2) / (32 * MiB):.2f} | ≤ 2.5 |')
print(f'| CPU at 32 MiB ÷ CPU at 8 MiB | {med(32, 0) / med(8, 0):.2f} | ≤ 4.4 |')
print(f'| peak memory over 20 000 texts ÷ over 2 000 | {bmed(20000, 2) / bmed(2000, 2):.2f} | ≤ 1.2 |')
PY

if command -v valgrind > /dev/null; then
  echo "== instructions (valgrind --tool=callgrind; the same on a loaded machine)"
  # The instructions a whole process executes, start-up and all.
  instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 > /dev/null |
      sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | tail -1
  }
  python3 bench/corpus_text.py "$corpus" "$work" 8 > /dev/null
  # The small text: the corpus text nearest 12 KB.
  small=$(find "$corpus" -name '*.txt' -size -13k -size +11k | sort | head -1)
  mkdir -p "$work/batch200"
  find "$corpus" -name '*.txt' | sort | head -200 | while read -r f; do ln -s "$(readlink -f "$f")" "$work/batch200/$(basename "$f")"; done
  cli=$build/bin/orna-cli
  declare -A ir wc
  ir[8m]=$(instructions "$cli" --quiet --no-stamp --topic т --lists "$lists" "$work/8m.txt")
  wc[8m]=$(LC_ALL=C instructions wc -w "$work/8m.txt")
  ir[small]=$(instructions "$cli" --quiet --no-stamp --topic т --lists "$lists" "$small")
  wc[small]=$(LC_ALL=C instructions wc -w "$small")
  ir[version]=$(instructions "$cli" --version)
  ir[batch]=$(instructions "$cli" --csv --lists "$lists" --batch "$work/batch200")
  wc[batch]=$(LC_ALL=C instructions wc -w "$work"/batch200/*.txt)
  ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
  millions() { python3 -c "print(f'{$1 / 1e6:.2f} M')"; }
  echo "| measure | orna-cli | wc -w | ÷ wc -w | target |"
  echo "|---|---:|---:|---:|---:|"
  echo "| one 8 MiB text | $(millions "${ir[8m]}") | $(millions "${wc[8m]}") | $(ratio "${ir[8m]}" "${wc[8m]}") | ≤ 2.5 |"
  echo "| one small text ($(basename "$small"), $(stat -c %s "$small") bytes), whole process | $(millions "${ir[small]}") | $(millions "${wc[small]}") | $(ratio "${ir[small]}" "${wc[small]}") | ≤ 4 M |"
  echo "| orna-cli --version | $(millions "${ir[version]}") | | | |"
  echo "| --csv --batch over 200 corpus texts | $(millions "${ir[batch]}") | $(millions "${wc[batch]}") | $(ratio "${ir[batch]}" "${wc[batch]}") | ≤ 5 |"
fi

if ((rows)); then
  echo "== benchmark rows (medians of 5 repetitions)"
  "$build/bin/orna_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_filter="${ORNA_BENCH_FILTER:-.}" 2>/dev/null | grep -E "_median|Literal" | grep -vE "_(mean|stddev|cv)"
fi

if ((jobs)); then
  echo "== --jobs 1 and --jobs 2 over 200 corpus texts (best of 3)"
  mapfile -t files < <(find "$corpus" -name '*.txt' | sort | head -200)
  for j in 1 2; do
    best=
    for run in 1 2 3; do
      start=$(date +%s.%N)
      "$build/bin/orna-cli" --lists "$lists" --quiet --no-stamp --jobs "$j" "${files[@]}" > "$work/out$j" 2>&1
      t=$(echo "$(date +%s.%N) - $start" | bc)
      if [[ -z $best ]] || (($(echo "$t < $best" | bc))); then best=$t; fi
    done
    echo "--jobs $j: ${#files[@]} files in $best s"
  done
  cmp "$work/out1" "$work/out2" && echo "outputs of --jobs 1 and --jobs 2 are the same"
fi
