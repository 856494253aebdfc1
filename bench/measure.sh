#!/usr/bin/env bash
# Runs the measurements of bench/README.md: the benchmark medians, the peak
# memory of orna-cli on the 8 MB text, and the throughput of --jobs 2 against
# --jobs 1 over 200 corpus texts. Usage: bench/measure.sh [build-dir]
# (a Release build with -DORNA_BUILD_BENCH=ON; default build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
corpus=${ORNA_CORPUS:-../shared/corpus}
lists=${ORNA_BENCH_LISTS:-lists}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== benchmarks (medians of 5 repetitions)"
"$build/bin/orna_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_filter="${ORNA_BENCH_FILTER:-.}" 2>/dev/null | grep -E "_median|Literal" | grep -vE "_(mean|stddev|cv)"

echo "== peak memory of orna-cli on the 8 MB text"
python3 - "$corpus" "$work/8m.txt" <<'PY'
import glob, sys
texts = [open(f, 'rb').read() for f in sorted(glob.glob(sys.argv[1] + '/**/*.txt', recursive=True))]
out = bytearray()
i = 0
while len(out) < 8 << 20:
    out += texts[i % len(texts)] + b'\r\n'
    i += 1
open(sys.argv[2], 'wb').write(bytes(out[:8 << 20]))
PY
/usr/bin/time -v "$build/bin/orna-cli" --lists "$lists" --quiet --no-stamp --topic " " "$work/8m.txt" 2> "$work/time" > /dev/null
grep -E "Maximum resident|Elapsed" "$work/time"
echo "text: $((8 << 20)) bytes; limit 8x = $((64 << 10)) KB"

echo "== --jobs 1 and --jobs 2 over 200 corpus texts (best of 3)"
mapfile -t files < <(find "$corpus" -name '*.txt' | sort | head -200)
for jobs in 1 2; do
  best=
  for run in 1 2 3; do
    start=$(date +%s.%N)
    "$build/bin/orna-cli" --lists "$lists" --quiet --no-stamp --jobs "$jobs" "${files[@]}" > "$work/out$jobs" 2>&1
    t=$(echo "$(date +%s.%N) - $start" | bc)
    if [[ -z $best ]] || (($(echo "$t < $best" | bc))); then best=$t; fi
  done
  echo "--jobs $jobs: ${#files[@]} files in $best s"
done
cmp "$work/out1" "$work/out2" && echo "outputs of --jobs 1 and --jobs 2 are the same"
