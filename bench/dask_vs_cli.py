"""orna.dask.read_paths on 1 and 2 worker processes against orna-cli --csv
--jobs 1 and --jobs 2 --batch over the same N texts, in one series.

    PYTHONPATH=BUILD/python /usr/bin/python3 bench/dask_vs_cli.py [N] [CORPUS]
        [--rounds R] [--files-per-partition F]

orna-cli is the one of the same build as the module (BUILD/bin/orna-cli,
beside BUILD/python), or the one ORNA_CLI names.

The N texts (20 000 by default) are symbolic links to the corpus's texts,
taken round after round, in a temporary folder removed at the end; every
command reads them from the page cache. Each figure is the wall-clock time of
the second of two passes (the first warms the cache and the workers'
imports). With --rounds R the four forms run one after another R times (a
new cluster each round), so that a burst of other work on the machine falls
on all of them alike; each form's median and best are printed. read_paths
takes its default files_per_partition unless --files-per-partition is given.
With --in-process a fifth form runs read_paths(...).compute(scheduler="sync"):
every partition in this process, one after another, with no cluster, which
shows what a worker pays per file against orna-cli --jobs 1.
Prints one line per form, the load average before and after, and the two
ratios the issue asks about (of the medians).
"""

import argparse
import os
import pathlib
import shutil
import statistics
import subprocess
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
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("n", nargs="?", type=int, default=20000)
    parser.add_argument("corpus", nargs="?", type=pathlib.Path, default=ROOT.parent / "shared" / "corpus")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--files-per-partition", type=int, default=None)
    parser.add_argument("--in-process", action="store_true")
    args = parser.parse_args()
    n = args.n
    texts = sorted(args.corpus.glob("*/*.txt"))
    if not texts:
        parser.exit(1, f"no corpus at {args.corpus}\n")
    # The orna-cli of the module's own build: build/python/orna -> build/bin.
    cli = os.environ.get("ORNA_CLI") or str(
        pathlib.Path(orna.__file__).resolve().parent.parent.parent / "bin" / "orna-cli"
    )
    lists = str(ROOT / "lists")
    read_options = {"lists": lists, "errors": "keep"}
    if args.files_per_partition is not None:
        read_options["files_per_partition"] = args.files_per_partition
    folder = pathlib.Path(tempfile.mkdtemp(prefix="orna-bench-links-"))
    try:
        for i in range(n):
            os.symlink(texts[i % len(texts)].resolve(), folder / f"{i:06d}.txt")
        mb = sum(texts[i % len(texts)].stat().st_size for i in range(n)) / 1e6
        load_before = os.getloadavg()[0]
        results = {}

        def cli_run(*args):
            subprocess.run(
                [cli, "--csv", "--lists", lists, *args],
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                check=True,
            )

        def record(name, seconds):
            results.setdefault(name, []).append(seconds)

        for _ in range(args.rounds):
            record("orna-cli --csv --jobs 1 --batch", timed(lambda: cli_run("--jobs", "1", "--batch", str(folder))))
            record("orna-cli --csv --jobs 2 --batch", timed(lambda: cli_run("--jobs", "2", "--batch", str(folder))))
            if args.in_process:
                record(
                    "read_paths, in-process",
                    timed(lambda: orna.dask.read_paths(str(folder), **read_options).compute(scheduler="sync")),
                )
            for workers in (1, 2):
                with distributed.LocalCluster(
                    n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=":0", silence_logs=50
                ) as cluster, distributed.Client(cluster):
                    record(
                        f"read_paths, {workers} worker{'s' if workers > 1 else ''}",
                        timed(lambda: orna.dask.read_paths(str(folder), **read_options).compute()),
                    )
        lazy = orna.dask.read_paths(str(folder), **read_options)
        print(
            f"{n} texts, {mb:.1f} MB, {lazy.npartitions} partitions, {args.rounds} round(s); "
            f"load average {load_before:.2f} before, {os.getloadavg()[0]:.2f} after"
        )
        median = {name: statistics.median(s) for name, s in results.items()}
        for name, s in results.items():
            best = f"  (best {min(s):.2f} s)" if len(s) > 1 else ""
            print(
                f"{name:34} {median[name]:7.2f} s {n / median[name]:8.0f} files/s {mb / median[name]:6.1f} MB/s{best}"
            )
        one, two = median["read_paths, 1 worker"], median["read_paths, 2 workers"]
        print(
            f"2 workers / 1 worker: {one / two:.2f}x; "
            f"read_paths on 2 against orna-cli --jobs 2: {two / median['orna-cli --csv --jobs 2 --batch']:.2f} of its time"
        )
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
