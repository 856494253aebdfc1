"""orna.dask on a local cluster of two worker processes: the frame equals
orna-cli --json over the same files, row for row."""

import os
import pathlib
import signal
import socket
import subprocess
import sys
import threading
import time

import pytest

distributed = pytest.importorskip("distributed")
pd = pytest.importorskip("pandas")
import orna  # noqa: E402
import orna.dask  # noqa: E402


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None, scheduler_port=0, silence_logs=40
    )
    with distributed.Client(cluster) as c:
        yield c
    cluster.close()


def as_objects(frame):
    """The frame's rows as orna-cli --json objects: the metrics a run did not
    compute taken from the run before, the verdict a string or None, and no
    "stopped" for the empty-topic gate, which writes no protocol line."""
    frame = frame.copy()
    carried = list(orna.CARRIED_METRICS)
    frame[carried] = frame[carried].ffill().fillna(0.0)
    frame["verdict"] = frame["verdict"].astype(object).where(frame["verdict"].notna(), None)
    rows = []
    for row in frame.to_dict("records"):
        if row["stopped"] is not None and row["dialogs"] and row["stopped"] == row["dialogs"][-1]["text"]:
            row["stopped"] = None
        o = {c: row[c] for c in orna.dask.COLUMNS}
        o["metrics"] = {c: row[c] for c in orna.dask.METRIC_COLUMNS}
        o["dialogs"], o["protocol"] = row["dialogs"], row["protocol"]
        o.update({c: row[c] for c in orna.dask.SOURCE_COLUMNS})
        rows.append(o)
    return rows


def test_corpus_frame_equals_orna_cli(client, cli, corpus_texts, texts):
    # 40 texts, with a short one among them whose figures come from the text before it.
    paths = corpus_texts[:: max(1, len(corpus_texts) // 40)][:40]
    paths.insert(17, texts["short.txt"])
    frame = orna.dask.analyse_paths(paths, client=client, lists="lists", details=True, files_per_partition=3)
    assert list(frame.columns) == (
        orna.dask.COLUMNS + orna.dask.METRIC_COLUMNS + orna.dask.SOURCE_COLUMNS + orna.dask.DETAIL_COLUMNS
    )
    assert as_objects(frame) == cli("--lists", "lists", *paths)
    # The short text's figures are not its own: missing, not the text before it's.
    assert frame.loc[17, list(orna.CARRIED_METRICS)].isna().all()
    assert frame.drop(index=17)[list(orna.CARRIED_METRICS)].notna().all().all()


@pytest.mark.parametrize("ship", [False, True])
def test_small_files_equal_orna_cli(client, cli, lists, texts, ship):
    paths = [texts[n] for n in ("short.txt", "mixed.txt", "Отчёт_за_2023-й год.txt", "cp1251.txt", "short.txt")]
    frame = orna.dask.analyse_paths(
        paths, client=client, lists=lists, details=True, ship=ship, quiet=True, files_per_partition=2
    )
    assert as_objects(frame) == cli("--lists", lists, "--quiet", *paths)
    without = orna.dask.analyse_paths(paths, client=client, lists=lists, ship=ship)
    assert list(without.columns) == orna.dask.COLUMNS + orna.dask.METRIC_COLUMNS + orna.dask.SOURCE_COLUMNS
    assert without["verdict"].tolist() == frame["verdict"].tolist()


def test_one_topic_for_every_file(client, lists, texts):
    frame = orna.dask.analyse_paths([texts["free.txt"], texts["mixed.txt"]], client=client, lists=lists, topic="Мир")
    assert frame["topic"].tolist() == ["мир", "мир"]


@pytest.mark.parametrize("ship", [False, True])
def test_unreadable_file_raises_or_is_kept(client, lists, texts, tmp_path, ship):
    paths = [texts["free.txt"], str(tmp_path / "missing.txt"), texts["mixed.txt"]]
    with pytest.raises(FileNotFoundError, match="файл не найден: "):
        orna.dask.analyse_paths(paths, client=client, lists=lists, ship=ship)
    frame = orna.dask.analyse_paths(paths, client=client, lists=lists, ship=ship, errors="keep")
    assert frame["error"].isna().tolist() == [True, False, True]
    assert frame.loc[1, "error"] == "файл не найден: " + paths[1]
    # The machine that could not read it (the client's when it ships).
    assert frame["host"].tolist() == [None, socket.gethostname(), None]
    assert frame["verdict"].tolist()[::2] == [orna.analyse_file(p, lists=lists).verdict for p in paths[::2]]


@pytest.mark.parametrize(
    "damage, error, message",
    [
        (lambda d: d / "nowhere", FileNotFoundError, "не найдена папка со списками {d}/nowhere"),
        (
            lambda d: (d / "letterslowadd.qlv").unlink() or d,
            FileNotFoundError,
            "не найден файл со списком {d}/letterslowadd.qlv",
        ),
        (
            lambda d: (d / "letterssure.qlv").write_bytes(b"\xf5\xee\xe4\r\n2,5\r\n") and d,
            orna.ListError,
            "в файле со списком {d}/letterssure.qlv порог словарной группы ход не является числом: 2,5 (строка 2)",
        ),
    ],
)
def test_lists_are_refused_before_any_task(client, lists, texts, tmp_path, damage, error, message):
    folder = tmp_path / "badlists"
    folder.mkdir()
    for p in pathlib.Path(lists).glob("*.qlv"):
        (folder / p.name).write_bytes(p.read_bytes())
    folder = damage(folder)
    # A file that is not there: a task that ran would raise its error instead.
    with pytest.raises(error) as caught:
        orna.dask.analyse_paths(
            [texts["mixed.txt"], str(tmp_path / "missing.txt")], client=client, lists=folder, topic=" "
        )
    assert message.format(d=tmp_path / "badlists") in str(caught.value)


def test_the_current_client_and_no_paths(client, lists, texts):
    assert orna.dask.analyse_paths([texts["free.txt"]], lists=lists)["verdict"].tolist() == ["free"]
    frame = orna.dask.analyse_paths([], lists=lists)
    assert (
        frame.empty and list(frame.columns) == orna.dask.COLUMNS + orna.dask.METRIC_COLUMNS + orna.dask.SOURCE_COLUMNS
    )


DOCUMENTS = pathlib.Path(__file__).resolve().parent.parent / "documents" / "fixtures"


@pytest.mark.parametrize("ship", [False, True])
def test_documents_and_encodings_read_as_orna_cli_reads_them(client, cli, texts, ship):
    paths = [
        str(DOCUMENTS / "documents" / "sci_0036.docx"),
        str(DOCUMENTS / "koi8-r" / "sci_0036.txt"),
        str(DOCUMENTS / "documents" / "jour_0117.pdf"),
        texts["short.txt"],
    ]
    frame = orna.dask.analyse_paths(
        paths, client=client, lists="lists", details=True, ship=ship, quiet=True, files_per_partition=2
    )
    assert as_objects(frame) == cli("--lists", "lists", "--quiet", *paths)
    assert frame["format"].tolist() == ["docx", "txt", "pdf", "txt"]
    forced = orna.dask.analyse_paths(paths[1:2], client=client, lists="lists", ship=ship, encoding="windows-1251")
    assert forced["encoding"].tolist() == ["windows-1251"]
    with pytest.raises(ValueError, match="неизвестная кодировка"):
        orna.dask.analyse_paths(paths, client=client, lists="lists", ship=ship, encoding="ebcdic")


def test_columns_say_only_what_each_run_found(client, lists, texts):
    carried = list(orna.CARRIED_METRICS)
    frame = orna.dask.analyse_paths(
        [texts["free.txt"], texts["short.txt"], texts["mixed.txt"]], lists=lists, files_per_partition=1
    )
    assert frame.loc[1, carried].isna().all()
    assert frame.loc[[0, 2], carried].notna().all().all()
    assert frame["verdict"].dtype == pd.CategoricalDtype(["free", "formal", "unclassified"])
    assert frame["verdict"].isna().tolist() == [False, True, False] and frame.loc[0, "verdict"] == "free"
    # The empty-topic gate writes no protocol line; the frame names it by its warning.
    gate = orna.dask.analyse_paths([texts["free.txt"]], lists=lists, topic="")
    assert gate.loc[0, "stopped"].startswith("Предупреждение анализатора: вы не ввели название текста")
    assert gate.loc[0, carried].isna().all() and pd.isna(gate.loc[0, "verdict"])
    # A Result means the same, and gives orna-cli's null back in to_dict.
    result = orna.analyse_file(texts["free.txt"], topic="", lists=lists)
    assert result.stopped == gate.loc[0, "stopped"] and result.to_dict()["stopped"] is None


@pytest.mark.parametrize("details", [False, True])
@pytest.mark.parametrize("errors", ["raise", "keep"])
def test_empty_and_full_frames_have_one_shape(client, lists, texts, details, errors):
    full = orna.dask.analyse_paths([texts["free.txt"], texts["short.txt"]], lists=lists, details=details, errors=errors)
    empty = orna.dask.analyse_paths([], lists=lists, details=details, errors=errors)
    assert empty.empty and empty.dtypes.to_dict() == full.dtypes.to_dict()
    assert full.dtypes.to_dict() == {c: orna.dask.DTYPES[c] for c in full.columns}


def test_relative_paths_folders_and_globs_are_made_on_the_client(client, lists, texts, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "sub").mkdir()
    (tmp_path / "sub" / "B.txt").write_bytes(pathlib.Path(texts["mixed.txt"]).read_bytes())
    (tmp_path / "sub" / "a.txt").write_bytes(pathlib.Path(texts["free.txt"]).read_bytes())
    (tmp_path / "sub" / ".hidden.txt").write_bytes(b"")
    (tmp_path / "sub" / "notes.md").write_bytes(b"")
    everything = sorted(str(p) for p in tmp_path.glob("*.txt"))
    cases = [
        ("free.txt", [texts["free.txt"]]),  # one str is one path, not its characters
        (pathlib.Path("free.txt"), [texts["free.txt"]]),
        (["free.txt", "mixed.txt"], [texts["free.txt"], texts["mixed.txt"]]),
        ("*.txt", everything),
        ("sub", [str(tmp_path / "sub" / "a.txt"), str(tmp_path / "sub" / "B.txt")]),  # orna-cli --batch's order
    ]
    for given, expected in cases:
        assert [os.fsdecode(p) for p in orna.dask.expand_paths(given)] == expected, given
    # With documents, a folder's documents too, as orna-cli --batch --documents lists them.
    (tmp_path / "sub" / "c.docx").write_bytes((DOCUMENTS / "documents" / "sci_0036.docx").read_bytes())
    assert [os.fsdecode(p) for p in orna.dask.expand_paths("sub", documents=True)] == [
        str(tmp_path / "sub" / n) for n in ("a.txt", "B.txt", "c.docx")
    ]
    assert len(orna.dask.expand_paths("sub")) == 2
    frame = orna.dask.analyse_paths("*.txt", lists=lists)
    assert frame["file"].tolist() == everything
    assert frame.loc[everything.index(texts["free.txt"]), "verdict"] == "free"
    # A folder with documents goes on past a file it cannot read, as the
    # window's batch and orna-cli --batch --documents do: a row with the reason.
    (tmp_path / "sub" / "d.doc").write_bytes((DOCUMENTS / "documents" / "jour_0117.doc").read_bytes())
    (tmp_path / "sub" / "e.docx").write_bytes((DOCUMENTS / "hostile" / "password.docx").read_bytes())
    frame = orna.dask.analyse_paths("sub", lists=lists, documents=True)
    assert [os.path.basename(f) for f in frame["file"]] == ["a.txt", "B.txt", "c.docx", "d.doc", "e.docx"]
    assert frame["format"].tolist()[2:4] == ["docx", "doc"]
    assert frame["error"].tolist()[:4] == [None] * 4 and "защищён паролем" in frame["error"].tolist()[4]
    with pytest.raises(OSError, match="защищён паролем"):
        orna.dask.analyse_paths("sub", lists=lists, documents=True, errors="raise")


@pytest.mark.parametrize("ship", [False, True])
def test_losing_the_only_worker_loses_no_row(lists, texts, ship):
    paths = [texts["free.txt"], texts["mixed.txt"]] * 600
    with distributed.LocalCluster(
        n_workers=1, threads_per_worker=1, processes=True, dashboard_address=":0", scheduler_port=0, silence_logs=50
    ) as cluster, distributed.Client(cluster) as c:
        [pid] = c.run(os.getpid).values()

        def kill_once_busy():
            deadline = time.monotonic() + 20
            while not any(c.processing().values()) and time.monotonic() < deadline:
                time.sleep(0.005)
            os.kill(pid, signal.SIGKILL)  # its nanny starts a new one

        killer = threading.Thread(target=kill_once_busy)
        killer.start()
        # Shipped, the texts scattered to the lost worker are read and sent again.
        frame = orna.dask.analyse_paths(paths, client=c, lists=lists, files_per_partition=20, ship=ship)
        killer.join()
        assert [pid] != list(c.run(os.getpid).values())
    assert frame["file"].tolist() == paths
    assert frame["verdict"].notna().all() and (frame["verdict"][::2] == "free").all()


@pytest.mark.parametrize("ship", [False, True])
def test_the_error_raised_is_the_first_files_in_path_order(client, lists, texts, tmp_path, ship):
    # The first partition fails on its last file, after 40 runs; the second on
    # its first file, at once: the first partition's file is the one raised.
    first, second = str(tmp_path / "first-missing.txt"), str(tmp_path / "second-missing.txt")
    paths = [texts["free.txt"]] * 40 + [first] + [second] + [texts["free.txt"]] * 40
    with pytest.raises(FileNotFoundError) as caught:
        orna.dask.analyse_paths(paths, client=client, lists=lists, ship=ship, files_per_partition=41)
    assert str(caught.value) == "файл не найден: " + first
    # The rows of every file before it are not lost: they come with the error,
    # in the frame's one shape, those of the failing partition too.
    done = caught.value.rows
    assert done["file"].tolist() == paths[:40]
    assert done.dtypes.to_dict() == {c: orna.dask.DTYPES[c] for c in done.columns}
    assert (done["verdict"] == "free").all()


@pytest.mark.parametrize("errors", ["raise", "keep"])
def test_read_paths_is_lazy_analyse_paths(client, lists, texts, tmp_path, errors):
    paths = [texts[n] for n in ("free.txt", "short.txt", "mixed.txt", "cp1251.txt", "short.txt")]
    if errors == "keep":
        paths.insert(2, str(tmp_path / "missing.txt"))
    lazy = orna.dask.read_paths(paths, lists=lists, details=True, errors=errors, files_per_partition=2)
    assert lazy.npartitions == -(-len(paths) // 2)
    assert lazy.dtypes.to_dict() == {c: orna.dask.DTYPES[c] for c in lazy.columns}
    pd.testing.assert_frame_equal(
        lazy.compute(), orna.dask.analyse_paths(paths, lists=lists, details=True, errors=errors)
    )
    empty = orna.dask.read_paths([], lists=lists, details=True, errors=errors)
    assert empty.compute().dtypes.to_dict() == lazy.dtypes.to_dict()


def per_file(analyser, items, topic, details, keep_errors, encoding=None):
    """A partition run file by file through the analyser's per-file calls,
    one dict per file flattened into a row: the path orna.dask took before a
    partition ran in one call, and the reference for that call."""
    rows = []
    for path, payload in items:
        if isinstance(payload, str):
            rows.append({"file": os.fsdecode(path), "error": payload, "host": socket.gethostname()})
            continue
        if isinstance(payload, BaseException):
            return rows, payload
        try:
            if payload is None:
                d = analyser.run_file(path, topic, True, encoding)
            else:
                d = analyser.run(payload[0], path, topic, True, True, None, tuple(payload[1:]))
        except orna.ListError as e:
            return rows, e
        except OSError as e:
            if not keep_errors:
                return rows, e
            rows.append({"file": os.fsdecode(path), "error": str(e), "host": socket.gethostname()})
            continue
        row = {c: d[c] for c in orna.dask.COLUMNS}
        row.update(d["metrics"])
        row.update({c: d.get(c) for c in orna.dask.SOURCE_COLUMNS})
        if details:
            row.update(dialogs=d["dialogs"], protocol=d["protocol"])
        if keep_errors:
            row["error"] = None
        rows.append(row)
    return rows, None


def odd_name(path):
    """A copy of the file under a name with a byte that is not UTF-8."""
    odd = os.path.join(os.path.dirname(os.fsencode(path)), b"\xe0\xf2 text.txt")
    with open(odd, "wb") as f:
        f.write(pathlib.Path(path).read_bytes())
    return odd


def loaded(path):
    return os.fsencode(path), orna._orna.load_text(os.fsencode(path))


PARTITIONS = {
    # name: (the items, given the texts and a missing path; the topic line; the encoding)
    "texts, a short one, a name's topic": (
        lambda t, missing: [
            t["free.txt"],
            t["short.txt"],
            t["cp1251.txt"],
            t["Отчёт_за_2023-й год.txt"],
            t["mixed.txt"],
        ],
        None,
        None,
    ),
    "a missing file among them": (lambda t, missing: [t["mixed.txt"], missing, t["free.txt"]], " ", None),
    "the empty-topic gate": (lambda t, missing: [t["free.txt"], t["short.txt"]], "", None),
    "documents, an encoding named": (
        lambda t, missing: [
            DOCUMENTS / "documents" / "sci_0036.docx",
            DOCUMENTS / "koi8-r" / "sci_0036.txt",
            DOCUMENTS / "documents" / "jour_0117.pdf",
        ],
        None,
        "koi8-r",
    ),
    # A name that is not UTF-8: a row's file is os.fsdecode's form of it, read or not.
    "names that are not UTF-8": (
        lambda t, missing: [odd_name(t["free.txt"]), os.fsencode(missing) + b"\xff"],
        None,
        None,
    ),
    "shipped texts, a message, an end": (
        lambda t, missing: [
            loaded(t["mixed.txt"]),
            (os.fsencode(missing), "файл не найден: " + missing),
            loaded(t["short.txt"]),
            (os.fsencode(missing), FileNotFoundError("файл не найден: " + missing)),
            loaded(t["free.txt"]),
        ],
        "мир",
        None,
    ),
}


@pytest.mark.parametrize("case", PARTITIONS)
@pytest.mark.parametrize("details, keep_errors", [(False, False), (True, True)])
def test_a_partition_in_one_call_equals_its_files_one_by_one(lists, texts, tmp_path, case, details, keep_errors):
    make, topic, encoding = PARTITIONS[case]
    missing = str(tmp_path / "missing.txt")
    items = [p if isinstance(p, tuple) else (os.fsencode(p), None) for p in make(texts, missing)]
    assert isinstance(items[0][0], bytes)
    topic = None if topic is None else topic.encode()
    read = orna.dask._read_lists(lists)
    reference = orna._orna.Analyser(os.fsencode(lists), False)
    reference.set_list_bytes(read.files)
    rows, expected_error = per_file(reference, items, topic, details, keep_errors, encoding)
    columns = orna.dask._columns(details, keep_errors)
    _, frame, error, _, _ = orna.dask._analyse_partition(0, items, read, topic, False, details, keep_errors, encoding)
    pd.testing.assert_frame_equal(frame, orna.dask._frame(rows, columns))
    assert (type(error), str(error)) == (type(expected_error), str(expected_error))


def test_a_list_that_breaks_mid_partition_ends_it_with_the_run(lists, texts, tmp_path):
    bad = tmp_path / "badlists"
    bad.mkdir()
    for p in pathlib.Path(lists).glob("*.qlv"):
        (bad / p.name).write_bytes(p.read_bytes())
    # The worker meets the broken threshold when a run reaches step 4.13.
    (bad / "letterssure.qlv").write_bytes(b"\xf5\xee\xe4\r\n2,5\r\n")
    read = orna.dask._read_lists(bad)
    items = [(os.fsencode(texts[n]), None) for n in ("free.txt", "mixed.txt", "free.txt")]
    reference = orna._orna.Analyser(os.fsencode(str(bad)), False)
    reference.set_list_bytes(read.files)
    rows, expected = per_file(reference, items, b" ", False, True)
    _, frame, error, _, _ = orna.dask._analyse_partition(0, items, read, b" ", False, False, True)
    assert isinstance(error, orna.ListError) and "не является числом: 2,5" in str(error)
    assert (str(error), error.result) == (str(expected), expected.result)
    assert frame["file"].tolist() == [texts["free.txt"]]
    pd.testing.assert_frame_equal(frame, orna.dask._frame(rows, orna.dask._columns(False, True)))


def test_a_client_by_address_progress_and_a_pickled_analyser_in_a_bag(client, lists, texts):
    import dask.bag

    paths = [texts[n] for n in ("free.txt", "mixed.txt", "short.txt")] * 4
    seen = []
    frame = orna.dask.analyse_paths(
        paths,
        client=client.scheduler.address,
        lists=lists,
        files_per_partition=2,
        progress=lambda done, total: seen.append((done, total)),
    )
    assert frame["file"].tolist() == paths
    assert seen[0] == (0, 12) and seen[-1] == (12, 12) and [d for d, _ in seen] == sorted(d for d, _ in seen)
    # The analyser travels to the workers with its lists; each result is what
    # a fresh analyser gives for texts that decide.
    results = dask.bag.from_sequence(paths[:2] * 3, npartitions=3).map(orna.Analyser(lists).analyse_file).compute()
    assert [r.to_dict() for r in results] == [orna.analyse_file(p, lists=lists).to_dict() for p in paths[:2] * 3]


def test_shipped_texts_are_scattered_not_put_in_the_task(client, corpus_texts, recwarn):
    # 100 texts a partition, over a megabyte: distributed warned of it in the task.
    paths = corpus_texts[:100]
    frame = orna.dask.analyse_paths(paths, client=client, lists="lists", ship=True, files_per_partition=100)
    assert frame["verdict"].tolist() == [orna.analyse_file(p, lists="lists").verdict for p in paths]
    assert not [w for w in recwarn if "Large object" in str(w.message)]


def test_a_worker_with_another_version_is_named(client, lists, texts):
    worker = sorted(client.scheduler_info()["workers"])[0]
    client.run(lambda: setattr(__import__("orna"), "__version__", "0.0-other"), workers=[worker])
    try:
        with pytest.raises(orna.dask.VersionMismatchError) as caught:
            orna.dask.analyse_paths([texts["free.txt"]], client=client, lists=lists)
    finally:
        client.run(lambda v=orna.__version__: setattr(__import__("orna"), "__version__", v), workers=[worker])
    assert (caught.value.worker, caught.value.version) == (worker, "0.0-other")
    assert f"у рабочего процесса {worker}" in str(caught.value) and "0.0-other" in str(caught.value)
    assert orna.dask.analyse_paths([texts["free.txt"]], client=client, lists=lists)["verdict"].tolist() == ["free"]


@pytest.fixture
def sighted_and_blind_workers(tmp_path):
    """A scheduler and two workers, one started in a folder that holds the
    texts and one in an empty folder: paths under /proc/self/cwd name the
    texts for the first only, as a machine that lacks a mount would."""
    seen, blind = tmp_path / "seen", tmp_path / "blind"
    seen.mkdir()
    blind.mkdir()
    # The package as this process found it, whatever folder a worker starts in.
    env = dict(os.environ, PYTHONPATH=str(pathlib.Path(orna.__file__).resolve().parent.parent))
    with distributed.LocalCluster(
        n_workers=0, processes=True, dashboard_address=":0", scheduler_port=0, silence_logs=50
    ) as cluster:
        workers = [
            subprocess.Popen(
                [
                    sys.executable,
                    "-m",
                    "distributed.cli.dask_worker",
                    cluster.scheduler_address,
                    "--nthreads",
                    "1",
                    "--no-nanny",
                    "--no-dashboard",
                    "--host",
                    "127.0.0.1",
                    "--name",
                    name,
                ],
                cwd=folder,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                env=env,
            )
            for name, folder in (("sighted", seen), ("blind", blind))
        ]
        try:
            with distributed.Client(cluster, set_as_default=False) as c:
                c.wait_for_workers(2, timeout=60)
                yield c, seen
        finally:
            for w in workers:
                os.kill(w.pid, signal.SIGTERM)
            for w in workers:
                w.wait(timeout=30)


def test_a_file_one_worker_cannot_see_is_read_by_another(sighted_and_blind_workers, lists, texts):
    c, seen = sighted_and_blind_workers
    (seen / "free.txt").write_bytes(pathlib.Path(texts["free.txt"]).read_bytes())
    paths = ["/proc/self/cwd/free.txt"] * 12 + ["/proc/self/cwd/nowhere.txt"]
    frame = orna.dask.analyse_paths(paths, client=c, lists=lists, errors="keep", files_per_partition=1)
    # Every partition the blind worker took ran again on the other one.
    assert frame["verdict"].tolist()[:12] == ["free"] * 12
    ran = c.run(lambda dask_worker: (dask_worker.name, dask_worker.state.executed_count))
    assert dict(ran.values())["blind"] > 0
    assert frame.loc[12, "error"] == "файл не найден: /proc/self/cwd/nowhere.txt"
    assert frame.loc[12, "host"] == socket.gethostname()
    with pytest.raises(FileNotFoundError) as caught:
        orna.dask.analyse_paths(paths, client=c, lists=lists, files_per_partition=1)
    assert caught.value.host == socket.gethostname() and caught.value.worker.startswith("tcp://127.0.0.1:")
    assert f"на машине {socket.gethostname()} (рабочий процесс {caught.value.worker})" in caught.value.__notes__
    assert len(caught.value.rows) == 12


def test_fsspec_memory_paths(client, lists, texts):
    fsspec = pytest.importorskip("fsspec")
    memory = fsspec.filesystem("memory")
    for name in ("b.txt", "A.txt", ".hidden.txt", "notes.md"):
        memory.pipe(f"/corpus/{name}", pathlib.Path(texts["free.txt"]).read_bytes())
    memory.pipe("/corpus/sub/c.txt", pathlib.Path(texts["mixed.txt"]).read_bytes())
    memory.mkdir("/empty")
    try:
        cases = [
            ("memory://corpus/sub/c.txt", ["memory://corpus/sub/c.txt"]),
            (
                "memory://corpus/*.txt",
                ["memory:///corpus/.hidden.txt", "memory:///corpus/A.txt", "memory:///corpus/b.txt"],
            ),
            ("memory://corpus", ["memory:///corpus/A.txt", "memory:///corpus/b.txt"]),  # as orna-cli --batch
        ]
        for given, expected in cases:
            assert [os.fsdecode(p) for p in orna.dask.expand_paths(given)] == expected, given
        # The client reads them (a process's memory file system is its own).
        frame = orna.dask.analyse_paths(
            ["memory://corpus/A.txt", "memory://corpus/sub/c.txt", "memory://corpus/missing.txt"],
            client=client,
            lists=lists,
            ship=True,
            errors="keep",
        )
        assert frame["verdict"].tolist()[:2] == ["free", orna.analyse_file(texts["mixed.txt"], lists=lists).verdict]
        assert frame["topic"].tolist()[:2] == ["  a", "  c"]
        assert frame.loc[2, "error"] == "файл не найден: memory://corpus/missing.txt"
        with pytest.warns(UserWarning, match="ни один файл не подходит к шаблону memory://corpus/\\*.docx"):
            assert orna.dask.analyse_paths("memory://corpus/*.docx", client=client, lists=lists).empty
        with pytest.warns(UserWarning, match="в папке memory://empty нет текстов"):
            assert orna.dask.expand_paths("memory://empty") == []
    finally:
        memory.rm("/corpus", recursive=True)
        memory.rm("/empty", recursive=True)


def test_unmatched_globs_and_empty_folders_warn(tmp_path):
    with pytest.warns(UserWarning, match="ни один файл не подходит к шаблону"):
        assert orna.dask.expand_paths(str(tmp_path / "*.txt")) == []
    with pytest.warns(UserWarning, match=f"в папке {tmp_path} нет текстов"):
        assert orna.dask.expand_paths(tmp_path) == []
    (tmp_path / "a.txt").write_bytes(b"")
    assert orna.dask.expand_paths(f"file://{tmp_path}") == [os.fsencode(tmp_path / "a.txt")]


LOCAL_RUN = """
import sys, warnings, fsspec, orna, orna.dask
lists, free, mixed = sys.argv[1:]
memory = fsspec.filesystem("memory")
memory.pipe("/t/m.txt", open(mixed, "rb").read())
seen = []
frame = orna.dask.analyse_paths([free, "memory://t/m.txt", free], lists=lists, files_per_partition=1,
                                progress=lambda done, total: seen.append(done))
print(frame["verdict"].tolist(), seen)
try:
    orna.dask.analyse_paths([free, free + ".missing"] + [free] * 50, lists=lists, files_per_partition=1)
except FileNotFoundError as e:
    print(len(e.rows))
"""


def test_without_a_client_the_local_scheduler_runs(lists, texts):
    # A process that never made a client.
    done = subprocess.run(
        [sys.executable, "-c", LOCAL_RUN, lists, texts["free.txt"], texts["mixed.txt"]],
        capture_output=True,
        text=True,
        timeout=120,
    )
    assert done.returncode == 0, done.stderr
    mixed = orna.analyse_file(texts["mixed.txt"], lists=lists).verdict
    assert done.stdout.splitlines() == [f"['free', '{mixed}', 'free'] [0, 1, 2, 3]", "1"]


def test_texts_of_a_dask_series_and_bag(client, lists):
    import dask.bag
    import dask.dataframe as dd

    from conftest import FREE_WORDS, MIXED_WORDS

    df = pd.DataFrame(
        {
            "text": [FREE_WORDS, MIXED_WORDS, "коротко", FREE_WORDS.encode("cp1251")],
            "title": ["мир", "инфор", "к", " "],
        },
        index=[3, 5, 7, 9],
    )
    expected = orna.analyse_texts(df["text"], df["title"], lists=lists)
    lazy = dd.from_pandas(df, npartitions=2)
    pd.testing.assert_frame_equal(orna.dask.analyse_texts(lazy["text"], lazy["title"], lists=lists).compute(), expected)
    for topics, topic in (("тема", "тема"), (None, " ")):
        got = orna.dask.analyse_texts(lazy["text"], topics, lists=lists).compute()
        assert got.index.tolist() == [3, 5, 7, 9] and set(got["topic"]) == {topic}
    bag = dask.bag.from_sequence(list(zip(df["text"], df["title"])), npartitions=2)
    from_bag = orna.dask.analyse_texts(bag, lists=lists).compute()
    assert from_bag["verdict"].tolist() == expected["verdict"].tolist()
    kept = orna.dask.analyse_texts(dask.bag.from_sequence([b"a\0b", FREE_WORDS]), lists=lists, errors="keep").compute()
    assert kept["error"].notna().tolist() == [True, False]
    with pytest.raises(TypeError, match="orna.analyse_texts takes texts in memory"):
        orna.dask.analyse_texts([FREE_WORDS], lists=lists)
