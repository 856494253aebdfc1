#!/usr/bin/env bash
# Builds the parts without Qt (platform, documents, engine, report, batch,
# search, cli and the Python module) with ThreadSanitizer in build-tsan and
# runs, under it: their tests, orna-cli --jobs 2 over the whole corpus (as
# FILE arguments and as --batch, with and without --json), orna-cli --jobs 16
# over documents of every format (16 copies of one PDF among them), and the
# Python module's analysers on several threads at once, texts and documents
# (16 threads reading one PDF). Any data race fails the run.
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
# tsan.supp suppresses races inside libdjvulibre: sound only while djvulibre
# runs in orna-djvu-reader alone, never in a program or module with threads
# of ours.
for shipped in build-tsan/bin/orna-cli build-tsan/bin/orna-server build-tsan/bin/orna-pdf-reader \
    build-tsan/bin/orna-doc-reader build-tsan/bin/orna-markup-readers.so build-tsan/python/orna/_orna*.so; do
  [ -e "$shipped" ] || continue
  if ldd "$shipped" | grep -q libdjvulibre; then
    echo "$shipped links libdjvulibre: tsan.supp would hide races of ours" >&2
    exit 1
  fi
done
export TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:second_deadlock_stack=1:history_size=4:suppressions=$root/tests/robustness/tsan.supp"

# The Python module under an ordinary python needs the runtime preloaded; its
# tests run separately below, so ctest leaves them out.
ctest --test-dir build-tsan --output-on-failure -j2 -E 'orna_python_tests|orna_distribution_tests'

cli=$root/build-tsan/bin/orna-cli
fixtures=$root/tests/documents/fixtures/documents
docs=$(mktemp -d)
trap 'rm -rf "$docs"' EXIT
# Documents on threads: every fixture document once, and one PDF sixteen
# times, so that sixteen threads read PDFs at the same moment.
cp "$fixtures"/* "$docs"/
# PDFs, Word 97–2003 documents and DjVu books, each read in a reader
# process of its own, sixteen at a time.
for i in $(seq 1 16); do
  cp "$fixtures/sci_0036.pdf" "$docs/copy-$i.pdf"
  cp "$fixtures/sci_0036.doc" "$docs/copy-$i.doc"
  cp "$fixtures/jour_0117.djvu" "$docs/copy-$i.djvu"
done
echo "orna-cli --jobs 16 over $(ls "$docs" | wc -l) documents"
for round in 1 2 3; do
  "$cli" --jobs 16 --json --no-stamp --lists lists --batch "$docs" --documents > /dev/null
done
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
    LD_PRELOAD=$(gcc -print-file-name=libtsan.so) PYTHONPATH=build-tsan/python /usr/bin/python3 - "$corpus" "$fixtures" <<'PY'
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
# Sixteen threads reading one PDF at once, the module's function and one
# shared analyser, started together.
import threading
pdf = pathlib.Path(sys.argv[2]) / "sci_0036.pdf"
start = threading.Barrier(16)
def read_pdf(i):
    start.wait()
    return (orna.analyse_file(pdf) if i % 2 else analyser.analyse_file(pdf)).verdict
with concurrent.futures.ThreadPoolExecutor(16) as pool:
    verdicts = set(pool.map(read_pdf, range(16)))
assert len(verdicts) == 1, verdicts
print("one PDF on sixteen threads, no race reported")
PY
  fi
else
  echo "skipped: no corpus at $corpus"
fi
echo "ThreadSanitizer: no race reported"
