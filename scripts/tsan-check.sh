#!/usr/bin/env bash
# Builds the parts without Qt (platform, documents, engine, report, batch,
# search, cli and the Python module) with ThreadSanitizer in build-tsan and
# runs, under it: their tests, orna-cli --jobs 2 over the whole corpus (as
# FILE arguments and as --batch, with and without --json), and the Python
# module's analysers on several threads at once. Any data race fails the run.
#
# The windows are left out: Qt's libraries are not built with ThreadSanitizer,
# so their own locking is invisible to it and every signal crossing threads
# would be reported; such a run says nothing about our code.
#
# Usage: scripts/tsan-check.sh [CORPUS]   (default ../shared/corpus)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
corpus=${1:-$root/../shared/corpus}
bash scripts/install-deps.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORNA_TSAN=ON -DORNA_BUILD_GUI=OFF \
  -DORNA_BUILD_BENCH=OFF -DORNA_BUILD_FUZZ=OFF
cmake --build build-tsan
export TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:second_deadlock_stack=1:history_size=4"

# The Python module under an ordinary python needs the runtime preloaded; its
# tests run separately below, so ctest leaves them out.
ctest --test-dir build-tsan --output-on-failure -j2 -E 'orna_python_tests|orna_distribution_tests'

cli=$root/build-tsan/bin/orna-cli
if [ -d "$corpus" ]; then
  mapfile -t files < <(find "$corpus" -name '*.txt' | sort)
  echo "orna-cli --jobs 2 over ${#files[@]} corpus texts"
  "$cli" --jobs 2 --no-stamp --quiet "${files[@]}" > /dev/null 2>&1
  "$cli" --jobs 2 --json --no-stamp "${files[@]}" > /dev/null 2>&1
  for style in "$corpus"/*/; do
    "$cli" --jobs 2 --csv --batch "$style" > /dev/null 2>&1
  done
  if [ -d build-tsan/python ]; then
    echo "the Python module: analysers on four threads at once"
    LD_PRELOAD=$(gcc -print-file-name=libtsan.so) PYTHONPATH=build-tsan/python /usr/bin/python3 - "$corpus" <<'PY'
import concurrent.futures, pathlib, sys
import orna
files = sorted(pathlib.Path(sys.argv[1]).rglob("*.txt"))
analyser = orna.Analyser()
with concurrent.futures.ThreadPoolExecutor(4) as pool:
    # Module functions (an analyser per thread) and one analyser shared by all.
    a = list(pool.map(lambda f: orna.analyse_file(f).verdict, files))
    b = list(pool.map(lambda f: analyser.analyse_file(f).verdict, files))
assert a == b, "the shared analyser differs from the per-thread ones"
print(len(files), "texts on four threads, no race reported")
PY
  fi
else
  echo "skipped: no corpus at $corpus"
fi
echo "ThreadSanitizer: no race reported"
