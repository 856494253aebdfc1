"""Throughput of orna.dask.analyse_paths on a local cluster of 1 and of 2
worker processes (one thread each), in one run, over N texts of the corpus
(taken round after round when the corpus has fewer).

    PYTHONPATH=build/python /usr/bin/python3 bench/dask_throughput.py [N] [CORPUS]

Prints, for each cluster, the seconds of the second of two passes (the first
starts the workers' imports and lists), the files and megabytes per second,
the CPU seconds the workers spent (and so the rate per busy core, which other
load on the machine does not change), and the ratio of the two wall-clock
rates. The texts are read by the workers from the
page cache: the figures are the analysis, not the disk.
"""

import os
import pathlib
import sys
import time

import distributed

import orna.dask


def worker_cpu_seconds():
    t = os.times()
    return t.user + t.system


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
    corpus = pathlib.Path(
        sys.argv[2]
        if len(sys.argv) > 2
        else pathlib.Path(__file__).resolve().parent.parent.parent / "shared" / "corpus"
    )
    texts = sorted(str(p) for p in corpus.glob("*/*.txt"))
    if not texts:
        sys.exit(f"no texts in {corpus}")
    paths = [texts[i % len(texts)] for i in range(n)]
    megabytes = sum(os.path.getsize(p) for p in paths) / 1e6
    lists = pathlib.Path(__file__).resolve().parent.parent / "lists"
    print(f"{n} texts, {megabytes:.1f} MB, lists {lists}, {os.cpu_count()} cores")
    rates = {}
    for workers in (1, 2):
        with distributed.LocalCluster(
            n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None, silence_logs=40
        ) as cluster, distributed.Client(cluster) as client:
            for _ in range(2):
                cpu = sum(client.run(worker_cpu_seconds).values())
                start = time.perf_counter()
                frame = orna.dask.analyse_paths(paths, client=client, lists=lists)
                seconds = time.perf_counter() - start
                cpu = sum(client.run(worker_cpu_seconds).values()) - cpu
            assert len(frame) == n
            rates[workers] = megabytes / seconds
            print(
                f"{workers} worker(s): {seconds:.2f} s, {n / seconds:.0f} files/s, {rates[workers]:.1f} MB/s; "
                f"workers' CPU {cpu:.2f} s, {megabytes / cpu:.1f} MB/s per busy core"
            )
    print(f"ratio 2/1: {rates[2] / rates[1]:.2f}")


if __name__ == "__main__":
    main()
