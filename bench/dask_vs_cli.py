"""orna.dask.read_paths on 1 and 2 worker processes against orna-cli --csv
--jobs 1 and --jobs 2 --batch over the same N texts, in one series.

    PYTHONPATH=BUILD/python /usr/bin/python3 bench/dask_vs_cli.py [N] [CORPUS]

orna-cli is the one of the same build as the module (BUILD/bin/orna-cli,
beside BUILD/python), or the one ORNA_CLI names.

The N texts (20 000 by default) are symbolic links to the corpus's texts,
taken round after round, in a temporary folder removed at the end; every
command reads them from the page cache. Each figure is the wall-clock time of
the second of two passes (the first warms the cache and the workers'
imports). Prints one line per form and the two ratios the issue asks about.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

import distributed

import orna.dask

ROOT = pathlib.Path(__file__).resolve().parent.parent


def timed(run):
    run()
    t = time.monotonic()
    run()
    return time.monotonic() - t


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
    corpus = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT.parent / "shared" / "corpus"
    texts = sorted(corpus.glob("*/*.txt"))
    if not texts:
        sys.exit(f"no corpus at {corpus}")
    # The orna-cli of the module's own build: build/python/orna -> build/bin.
    cli = os.environ.get("ORNA_CLI") or str(pathlib.Path(orna.__file__).resolve().parent.parent.parent / "bin" / "orna-cli")
    lists = str(ROOT / "lists")
    folder = pathlib.Path(tempfile.mkdtemp(prefix="orna-bench-links-"))
    try:
        for i in range(n):
            os.symlink(texts[i % len(texts)].resolve(), folder / f"{i:06d}.txt")
        mb = sum(texts[i % len(texts)].stat().st_size for i in range(n)) / 1e6
        results = {}

        def cli_run(*args):
            subprocess.run([cli, "--csv", "--lists", lists, *args], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True)

        results["orna-cli --csv --jobs 1 --batch"] = timed(lambda: cli_run("--jobs", "1", "--batch", str(folder)))
        results["orna-cli --csv --jobs 2 --batch"] = timed(lambda: cli_run("--jobs", "2", "--batch", str(folder)))
        for workers in (1, 2):
            with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                          dashboard_address=":0", silence_logs=50) as cluster, \
                    distributed.Client(cluster):
                results[f"read_paths, {workers} worker{'s' if workers > 1 else ''}"] = timed(
                    lambda: orna.dask.read_paths(str(folder), lists=lists, errors="keep",
                                                 files_per_partition=250).compute())
        print(f"{n} texts, {mb:.1f} MB, load average {os.getloadavg()[0]:.1f}")
        for name, s in results.items():
            print(f"{name:34} {s:7.2f} s {n / s:8.0f} files/s {mb / s:6.1f} MB/s")
        one, two = results["read_paths, 1 worker"], results["read_paths, 2 workers"]
        print(f"2 workers / 1 worker: {one / two:.2f}x; "
              f"read_paths on 2 against orna-cli --jobs 2: {two / results['orna-cli --csv --jobs 2 --batch']:.2f} of its time")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
