"""orna.dask on a real cluster: a `dask scheduler` and two `dask worker`
processes started here on 127.0.0.1, N corpus texts (2000 by default, the
corpus taken round after round) through read_paths and analyse_paths (given
the scheduler's address), the two frames compared with each other and with
orna-cli --json, the texts once more as bytes in a Dask Series through
analyse_texts with the topic lines analyse_paths made, then the three
processes stopped by their PIDs. Slower than the test suite (seconds to a
minute), so it is a script, not a test:

    PYTHONPATH=build/python /usr/bin/python3 tests/python/real_cluster_check.py [N] [CORPUS]

Exits 0 when every row came back and agrees, 1 otherwise.
"""

import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import dask.dataframe as dd
import pandas as pd
from distributed import Client

import orna
import orna.dask

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent


def start(args, log):
    return subprocess.Popen([sys.executable, "-m", *args], stdout=log, stderr=subprocess.STDOUT)


def stop(processes):
    for p in processes:
        if p.poll() is None:
            os.kill(p.pid, signal.SIGTERM)
    for p in processes:
        try:
            p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.kill(p.pid, signal.SIGKILL)
            p.wait()


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
    corpus = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT.parent / "shared" / "corpus"
    texts = sorted(str(p) for p in corpus.glob("*/*.txt"))
    if not texts:
        sys.exit(f"no corpus at {corpus}")
    paths = [texts[i % len(texts)] for i in range(n)]
    lists = str(ROOT / "lists")
    # The orna-cli of the module's own build (build/python/orna -> build/bin), or ORNA_CLI.
    cli = os.environ.get("ORNA_CLI") or pathlib.Path(orna.__file__).resolve().parent.parent.parent / "bin" / "orna-cli"

    work = pathlib.Path(tempfile.mkdtemp(prefix="orna-real-cluster-"))
    scheduler_file = work / "scheduler.json"
    log = open(work / "log", "w")
    ok = False
    processes = [
        start(
            [
                "distributed.cli.dask_scheduler",
                "--host",
                "127.0.0.1",
                "--port",
                "0",
                "--dashboard-address",
                ":0",
                "--scheduler-file",
                str(scheduler_file),
            ],
            log,
        )
    ]
    try:
        deadline = time.monotonic() + 60
        while not scheduler_file.exists() and time.monotonic() < deadline:
            time.sleep(0.1)
        for _ in range(2):
            processes.append(
                start(
                    [
                        "distributed.cli.dask_worker",
                        "--scheduler-file",
                        str(scheduler_file),
                        "--nworkers",
                        "1",
                        "--nthreads",
                        "1",
                        "--host",
                        "127.0.0.1",
                        "--dashboard-address",
                        ":0",
                    ],
                    log,
                )
            )
        with Client(scheduler_file=str(scheduler_file)) as client:
            client.wait_for_workers(2, timeout=60)
            t = time.monotonic()
            lazy = orna.dask.read_paths(paths, lists=lists, files_per_partition=100).compute()
            lazy_s = time.monotonic() - t
            t = time.monotonic()
            eager = orna.dask.analyse_paths(paths, client=client.scheduler.address, lists=lists)
            eager_s = time.monotonic() - t
            data = {p: pathlib.Path(p).read_bytes() for p in texts}
            series = pd.DataFrame({"text": [data[p] for p in paths], "topic": eager["topic"]})
            lazy_texts = dd.from_pandas(series, npartitions=8)
            t = time.monotonic()
            in_memory = orna.dask.analyse_texts(lazy_texts["text"], lazy_texts["topic"], lists=lists).compute()
            texts_s = time.monotonic() - t
        done = subprocess.run([str(cli), "--json", "--lists", lists, *texts], capture_output=True, check=True)
        by_file = {o["file"]: o for o in map(json.loads, done.stdout.decode().splitlines())}
        pd.testing.assert_frame_equal(lazy, eager)
        assert len(eager) == n, len(eager)
        expected = [by_file[p]["verdict"] for p in paths]
        assert eager["verdict"].astype(object).where(eager["verdict"].notna(), None).tolist() == expected
        assert in_memory["verdict"].astype(object).where(in_memory["verdict"].notna(), None).tolist() == expected
        print(
            f"{n} texts on 2 workers: read_paths {lazy_s:.2f} s, analyse_paths {eager_s:.2f} s, "
            f"analyse_texts {texts_s:.2f} s; all agree with orna-cli"
        )
        ok = True
        return 0
    finally:
        stop(processes)
        log.close()
        print(
            f"scheduler and workers stopped (PIDs {', '.join(str(p.pid) for p in processes)})"
            + ("" if ok else f"; their log: {work}/log")
        )
        if ok:
            shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
