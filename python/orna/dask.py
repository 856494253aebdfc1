"""Analysing many files on a Dask cluster.

    >>> from distributed import Client
    >>> import orna.dask
    >>> client = Client("tcp://scheduler:8786")
    >>> frame = orna.dask.analyse_paths(paths)          # one row per file
    >>> frame["verdict"].value_counts(dropna=False)
    >>> lazy = orna.dask.read_paths("/srv/corpus/*/*.txt")  # lazy: progress, to_csv, persist
    >>> orna.dask.analyse_paths("s3://bucket/corpus/*.txt", progress=True)  # through fsspec, with a bar

Without a client, :func:`analyse_paths` runs on Dask's local scheduler, in
threads of this process; :func:`analyse_texts` analyses a Dask Series or bag
of texts already in memory.

The files are split into partitions; each partition is one task, which a
worker runs with one :class:`orna.Analyser` per worker thread. The word lists
are read once, on the client, and travel inside every task (they are a few
KB), so the workers need no lists of their own, every worker uses the same
ones, and any worker, a restarted one too, can run any partition.

``paths`` is a list of paths, or one path (``str``, ``bytes`` or
``os.PathLike``). Each is made absolute on the client, so the workers need not
start where the client did; a folder stands for its texts as ``orna-cli
--batch`` lists them (the ``.txt`` files, sorted); a single path with a glob
character (``*``, ``?``, ``[``) is expanded on the client, sorted. A URL
(``s3://``, ``hdfs://``, ``memory://``, ...) is opened through fsspec, where
its backend is installed; ``file://`` is a local path.

The frame has one row per file, in the order of ``paths``, with the fields of
``orna-cli --json`` flattened: ``file``, ``topic``, ``verdict``,
``decided_at``, ``stopped``, then the metrics under their own names
(``symbols``, ``service_symbols``, ``words``, ``avg_word_length``,
``low_share``, ``high_share``, ``share_difference``, ``share_ratio``), what the
reader found (``format``, ``encoding``, ``replaced``; files and documents are
read as :func:`orna.analyse_file` reads them, ``encoding=`` as there), and with
``details=True`` the object columns ``dialogs`` (lists of
``{"caption", "text"}``) and ``protocol`` (lists of lines); with
``errors="keep"``, ``error`` and ``host`` (the machine that could not read the
file). Every frame has the same columns with the same dtypes
(:data:`DTYPES`), an empty one too.

A frame says only what each run found, as :class:`orna.Result` does, so it
differs from ``orna-cli --json`` in three ways:

- a metric the run did not compute (a text under 5000 bytes, a run stopped at a
  gate) is missing (``NaN``; None in a Result), where ``orna-cli`` shows the
  value of the run before it, as runs sharing one run state do;
- a run stopped by the empty topic line has the warning it gave in
  ``stopped``, where ``orna-cli`` has null (that gate writes no protocol
  line);
- ``verdict`` is a categorical of ``"free"``, ``"formal"`` and
  ``"unclassified"``, missing for a run without a verdict.

Otherwise the frame equals ``orna-cli --json`` over the same files in the same
order, row for row.
"""

from __future__ import annotations

import glob
import hashlib
import math
import os
import socket
import threading
import time
import warnings
from typing import Any, Callable, Dict, Iterable, List, Optional, Sequence, Tuple, Union

try:
    import pandas as pd
except ImportError as e:  # a Python without Debian's packages, such as pyenv's
    raise ImportError(
        f"orna.dask и orna.analyse_texts требуют pandas и distributed ({e}): запустите Debian-овский "
        "/usr/bin/python3 (пакеты python3-pandas и python3-distributed) или виртуальное окружение, сделанное им "
        "с --system-site-packages, либо установите extra: pip install '.[dask]'"
    ) from e

from . import (
    Progress,
    PathLike,
    _ProgressReport,
    _check_encoding,
    _orna,
    _path_bytes,
    _read_list_files,
    _topic_bytes,
    check_lists,
    default_lists_dir,
)

__all__ = [
    "analyse_paths",
    "analyse_texts",
    "read_paths",
    "expand_paths",
    "VersionMismatchError",
    "COLUMNS",
    "METRIC_COLUMNS",
    "SOURCE_COLUMNS",
    "DETAIL_COLUMNS",
    "DTYPES",
    "VERDICTS",
]

#: The columns of every frame, in order.
COLUMNS = ["file", "topic", "verdict", "decided_at", "stopped"]
#: The metric columns that follow them.
METRIC_COLUMNS = [
    "symbols",
    "service_symbols",
    "words",
    "avg_word_length",
    "low_share",
    "high_share",
    "share_difference",
    "share_ratio",
]
#: What the reader found in each file, after the metrics.
SOURCE_COLUMNS = ["format", "encoding", "replaced"]
#: The object columns added by ``details=True``.
DETAIL_COLUMNS = ["dialogs", "protocol"]

#: The verdicts, the categories of the column ``verdict``.
VERDICTS = ["free", "formal", "unclassified"]
#: The dtype of every column a frame can have; the same whatever the rows
#: (a file kept with ``errors="keep"`` has missing counts, so the counts are
#: the nullable ``Int64`` everywhere).
DTYPES: Dict[str, Any] = {
    "file": object,
    "topic": object,
    "verdict": pd.CategoricalDtype(VERDICTS),
    "decided_at": object,
    "stopped": object,
    "symbols": "Int64",
    "service_symbols": "Int64",
    "words": "Int64",
    "avg_word_length": "float64",
    "low_share": "float64",
    "high_share": "float64",
    "share_difference": "float64",
    "share_ratio": "float64",
    "format": object,
    "encoding": object,
    "replaced": "Int64",
    "dialogs": object,
    "protocol": object,
    "error": object,
    "host": object,
}


class _Lists:
    """The word lists as the client read them: the bytes of each list that
    exists, and the folder they came from (for messages)."""

    def __init__(self, source: str, files: Dict[str, bytes]) -> None:
        self.source = source
        self.files = files
        h = hashlib.sha256()
        for name in sorted(files):
            h.update(name.encode() + b"\0" + hashlib.sha256(files[name]).digest())
        self.digest = h.hexdigest()


def _read_lists(lists: Optional[PathLike]) -> _Lists:
    source = os.fsdecode(os.fspath(default_lists_dir() if lists is None else lists))
    return _Lists(source, _read_list_files(source))


# On a worker: one analyser per thread and lists, which it reads from the
# bytes the task carried; no folder of them is written anywhere.
_local = threading.local()


def _analyser_on_worker(lists: _Lists, quiet: bool) -> "_orna.Analyser":
    analysers = getattr(_local, "analysers", None)
    if analysers is None:
        analysers = _local.analysers = {}
    key = (lists.digest, lists.source, quiet)
    if key not in analysers:
        analyser = _orna.Analyser(os.fsencode(lists.source), quiet)
        analyser.set_list_bytes(lists.files)
        analysers[key] = analyser
    return analysers[key]


# A partition's item: a path and, when the client shipped it, the loaded text
# (or the message of why the client could not load it, or that error itself
# when it ends the run).
_Item = Tuple[bytes, Optional[Any]]

# What a partition's run says of itself beside its rows: how many of its files
# were missing where it ran, and where that was (the machine's name and the
# worker's address, None off a cluster).
_Where = Tuple[str, Optional[str]]


def _joined(paths: Sequence[bytes]) -> bytes:
    """The paths of a partition the workers read, as they travel in the task
    graph: one bytes object, the paths separated by NUL (which no path
    holds). The scheduler and the client walk every object of a task's
    arguments, and thousands of separate paths cost them more than the
    workers' analysis of a small partition."""
    return b"\0".join(paths)


def _is_url(path: bytes) -> bool:
    """A path that names a file system of fsspec's (``s3://``, ``memory://``, ...)."""
    head, sep, _ = path.partition(b"://")
    return bool(sep) and head.replace(b"+", b"").replace(b"-", b"").isalnum()


def _read_url(path: bytes, keep_errors: bool) -> Tuple[Optional[Any], bool]:
    """A file named by an fsspec URL, as a partition's item payload: its bytes
    (at most one byte more than a text may have, for the analyser to refuse),
    or why it could not be read (the message, or the error that ends the
    partition); and whether it was missing."""
    import fsspec

    url = os.fsdecode(path)
    try:
        with fsspec.open(url, "rb") as f:
            return f.read(_orna.MAX_TEXT_BYTES + 1), False
    except OSError as e:
        missing = isinstance(e, FileNotFoundError)
        error = _orna.read_failure(path, e.errno if e.errno else (2 if missing else 5))
        return (str(error) if keep_errors else error), missing


def _where() -> _Where:
    try:
        from distributed import get_worker

        address: Optional[str] = get_worker().address
    except (ImportError, ValueError):
        address = None
    return socket.gethostname(), address


def _analyse_partition(
    index: int,
    items: Union[bytes, Sequence[_Item]],
    lists: _Lists,
    topic: Optional[bytes],
    quiet: bool,
    details: bool,
    keep_errors: bool,
    encoding: Optional[str] = None,
    shipped_from: Optional[str] = None,
) -> Tuple[int, pd.DataFrame, Optional[BaseException], int, _Where]:
    """Runs on a worker: analyses one partition, its items or (bytes) its
    paths joined by :func:`_joined`. A file that cannot be read (unless its
    error is kept in a row) or a list error ends the partition as orna-cli
    ends there: the rows before it come back with the error, which the client
    raises, so that the rows done are not lost. Gives back the partition's
    index, its frame, that error, how many of its files were missing here,
    and where it ran (:data:`_Where`); a kept error's row names the machine
    in ``host``: this one, or ``shipped_from`` (the client's) for a file the
    client could not load."""
    analyser = _analyser_on_worker(lists, quiet)
    if isinstance(items, bytes):
        items = [(path, None) for path in items.split(b"\0")]
    # One row per item, in order: the client's messages are the rows of its machine.
    client_rows = [i for i, (_, payload) in enumerate(items) if isinstance(payload, str)]
    missing = 0
    if any(payload is None and _is_url(path) for path, payload in items):
        # fsspec's files are read here and handed over as their bytes.
        read: List[_Item] = []
        for path, payload in items:
            if payload is None and _is_url(path):
                payload, lost = _read_url(path, keep_errors)
                missing += lost
                read.append((path, payload))
                if isinstance(payload, BaseException):
                    break
            else:
                read.append((path, payload))
        items = read
    # The whole partition in one call: the runs give columns, not a dict per
    # file, and the frame is made of them at once.
    columns, error, missing_here = analyser.run_partition(list(items), topic, encoding, details, keep_errors)
    where = _where()
    frame = _columns_frame(columns, _columns(details, keep_errors))
    if keep_errors:
        _name_host(frame, where[0])
        if shipped_from is not None:
            frame.iloc[[i for i in client_rows if i < len(frame)], frame.columns.get_loc("host")] = shipped_from
    return index, frame, error, missing + missing_here, where


def _name_host(frame: pd.DataFrame, host: str) -> None:
    """The column ``host`` of a frame with errors kept: the machine's name in
    each error's row, None in the others."""
    frame["host"] = pd.Series([None if e is None else host for e in frame["error"]], dtype=object, index=frame.index)


def _columns(details: bool, keep_errors: bool) -> List[str]:
    return (
        COLUMNS
        + METRIC_COLUMNS
        + SOURCE_COLUMNS
        + (DETAIL_COLUMNS if details else [])
        + (["error", "host"] if keep_errors else [])
    )


def _frame(rows: List[Dict[str, Any]], columns: List[str]) -> pd.DataFrame:
    """The rows as a frame of the one shape: the columns in order, each of its
    dtype, whatever rows there are (none, too)."""
    data = {c: pd.Series([row.get(c) for row in rows], dtype=object) for c in columns}
    frame = pd.DataFrame(data, columns=columns)
    for c in columns:
        dtype = DTYPES[c]
        if dtype == "float64":
            # None, the analyser's "not computed", becomes NaN.
            frame[c] = pd.to_numeric(frame[c]).astype("float64")
        elif dtype is not object:
            frame[c] = frame[c].astype(dtype)
    return frame


def _columns_frame(data: Dict[str, Any], columns: List[str], start: int = 0) -> pd.DataFrame:
    """The frame of a partition's columns as the analyser gives them (see
    ``_orna.Analyser.run_partition``), of the one shape :func:`_frame` makes,
    indexed from ``start``."""
    n = len(data["file"])
    out: Dict[str, Any] = {}
    for c in columns:
        dtype = DTYPES[c]
        if c not in data:  # a column the caller fills (host)
            out[c] = pd.Series([None] * n, dtype=object, index=pd.RangeIndex(start, start + n))
            continue
        values = data[c]
        if c == "verdict":
            out[c] = pd.Categorical.from_codes(values, dtype=dtype)
        elif dtype == "Int64":
            out[c] = pd.arrays.IntegerArray(*values)
        elif dtype == "float64":
            out[c] = values
        else:
            # A Series, not an array: a column of lists (protocol) stays one
            # list per row.
            out[c] = pd.Series(values, dtype=object, index=pd.RangeIndex(start, start + n))
    return pd.DataFrame(out, columns=columns, index=pd.RangeIndex(start, start + n))


def _concat(frames: List[pd.DataFrame], columns: List[str]) -> pd.DataFrame:
    """The partitions' frames one after another, indexed from 0."""
    frames = [f for f in frames if len(f)]
    if not frames:
        return _frame([], columns)
    if len(frames) == 1:
        return frames[0].reset_index(drop=True)
    return pd.concat(frames, ignore_index=True)


_GLOB_CHARACTERS = ("*", "?", "[")


def _one_path(path: Any) -> bool:
    return isinstance(path, (str, bytes, os.PathLike))


def expand_paths(paths: Any, *, documents: bool = False) -> List[bytes]:
    """The files ``paths`` stands for, as absolute paths (bytes), in order: a
    list of paths, or one path; a folder stands for its texts as ``orna-cli
    --batch`` lists them (with ``documents=True`` its documents too, as
    ``orna-cli --batch --documents``); a single path with a glob character is
    expanded, sorted. Made on the client, so that the workers get paths that
    do not depend on the folder they started in.

    A URL of a file system of fsspec's (``s3://bucket/corpus/*.txt``,
    ``hdfs://``, ``memory://``, any for which its backend is installed) is
    globbed or listed through fsspec and stays a URL, which the workers open
    through fsspec too; ``file://`` is a local path. A glob that matches
    nothing or a folder without texts gives a :class:`UserWarning` (and no
    rows), not silence."""
    if _one_path(paths):
        path = _local(_path_bytes(paths))
        if any(c.encode() in path for c in _GLOB_CHARACTERS):
            given = _glob_url(path) if _is_url(path) else [os.fsencode(p) for p in sorted(glob.glob(path))]
            if not given:
                warnings.warn(
                    f"ни один файл не подходит к шаблону {os.fsdecode(path)}: анализировать нечего",
                    UserWarning,
                    stacklevel=2,
                )
        else:
            given = [path]
    else:
        given = [_local(_path_bytes(p)) for p in paths]
    out: List[bytes] = []
    for path in given:
        if _is_url(path):
            listed = _list_url_folder(path, documents)
            if listed is None:
                out.append(path)
                continue
        else:
            path = os.path.abspath(path)
            if not os.path.isdir(path):
                out.append(path)
                continue
            listed = [os.path.join(path, name) for name in _orna.list_batch_folder(path, documents) or []]
        if not listed:
            kinds = "текстов (.txt) и документов" if documents else "текстов (.txt)"
            warnings.warn(
                f"в папке {os.fsdecode(path)} нет {kinds}: из неё анализировать нечего", UserWarning, stacklevel=2
            )
        out.extend(listed)
    return out


def _local(path: bytes) -> bytes:
    """A ``file://`` URL as the local path it names; any other path as it is."""
    return path[len(b"file://") :] if path.startswith(b"file://") else path


def _glob_url(url: bytes) -> List[bytes]:
    from fsspec.core import url_to_fs

    fs, pattern = url_to_fs(os.fsdecode(url))
    return [os.fsencode(fs.unstrip_protocol(p)) for p in sorted(fs.glob(pattern))]


def _list_url_folder(url: bytes, documents: bool) -> Optional[List[bytes]]:
    """The texts of a folder named by an fsspec URL as orna-cli --batch takes
    a folder's (the files whose names end in .txt in any case, or are
    documents with ``documents``; no hidden ones; sorted without regard to
    case); None when the URL is no folder."""
    from fsspec.core import url_to_fs

    fs, folder = url_to_fs(os.fsdecode(url))
    if not fs.isdir(folder):
        return None
    names = []
    for entry in fs.ls(folder, detail=True):
        name = entry["name"].rstrip("/").rsplit("/", 1)[-1]
        if entry.get("type") != "file" or not name or name.startswith("."):
            continue
        if name.lower().endswith(".txt") or (documents and _orna.has_document_extension(os.fsencode(name))):
            names.append((name.lower(), name, entry["name"]))
    return [os.fsencode(fs.unstrip_protocol(full)) for _, _, full in sorted(names)]


def _partitions(paths: Sequence[bytes], files_per_partition: Optional[int], threads: int) -> List[Sequence[bytes]]:
    if files_per_partition is None:
        # A few partitions per thread, so that the threads end together.
        files_per_partition = max(1, min(500, math.ceil(len(paths) / (4 * max(1, threads)))))
    if files_per_partition < 1:
        raise ValueError("files_per_partition must be at least 1")
    return [paths[i : i + files_per_partition] for i in range(0, len(paths), files_per_partition)]


class VersionMismatchError(RuntimeError):
    """A worker whose ``orna`` is not the client's version (or has none):
    the runs would not be those of the client's analyser. ``worker`` is the
    worker's address, ``version`` its version (None: no orna there)."""

    def __init__(self, message: str, worker: str, version: Optional[str]) -> None:
        super().__init__(message)
        self.worker = worker
        self.version = version

    def __reduce__(self) -> Any:
        return VersionMismatchError, (str(self), self.worker, self.version)


def _check_versions(client: Any) -> None:
    """Every worker's orna must be the client's version: VersionMismatchError
    naming the first that is not. Asked through distributed's own version
    report, which imports the package on each worker (one without it says so)."""
    from . import __version__

    reported = client.get_versions(packages=["orna"])["workers"]
    hosts = {w: info.get("host") for w, info in client.scheduler_info()["workers"].items()}
    for worker in sorted(reported):
        version = reported[worker]["packages"].get("orna")
        if version != __version__:
            found = f"orna версии {version}" if version else "нет модуля orna"
            raise VersionMismatchError(
                f"у рабочего процесса {worker} (машина {hosts.get(worker) or '?'}) {found}, а у клиента orna "
                f"{__version__}: нужна одна версия на всех машинах",
                worker,
                version,
            )


def _client_of(client: Any) -> Tuple[Any, bool]:
    """The client to run on: the one given, one connected to an address
    given as a string (closed after the run: the second member), the current
    one, or None for Dask's local scheduler."""
    if isinstance(client, str):
        from distributed import Client

        return Client(client, set_as_default=False), True
    if client is not None:
        return client, False
    try:
        from distributed import get_client

        return get_client(), False
    except (ImportError, ValueError):  # no client made in this process
        return None, False


def analyse_paths(
    paths: Iterable[PathLike],
    *,
    client: Any = None,
    lists: Optional[PathLike] = None,
    topic: Optional[str] = None,
    quiet: bool = False,
    ship: bool = False,
    details: bool = False,
    errors: Optional[str] = None,
    files_per_partition: Optional[int] = None,
    encoding: Optional[str] = None,
    documents: bool = False,
    progress: Progress = None,
) -> pd.DataFrame:
    """Analyses every file of ``paths`` on a Dask cluster; one row per file,
    in the order of ``paths`` (see the module's description for the columns,
    and :func:`expand_paths` for what ``paths`` can be).

    - ``client``: a ``distributed.Client``, or a scheduler's address
      (``"tcp://scheduler:8786"``), to which a client is connected for this
      call; default the current client, and without one Dask's local
      scheduler: threads of this process, as many as it has cores.
    - ``lists``: the word lists' folder on the client (default
      :func:`orna.default_lists_dir`). They are checked and read here and
      travel inside every task; the workers need no lists of their own.
    - ``topic``: one topic line for every file; default the topic line made of
      each file's name, as ``orna-cli`` makes it.
    - ``quiet``: quiet runs (no result dialogs), as ``orna-cli --quiet``.
    - ``ship``: read the files on the client and send the texts to the workers
      (for files that only the client sees); by default the workers read them,
      so the paths must name the same files on every worker (shared storage
      mounted at the same place; the client makes the paths absolute). Shipped files are read a few partitions ahead of
      the workers, not all at once, and scattered to them.
    - ``details``: add the object columns ``dialogs`` and ``protocol``.
    - ``errors``: ``"raise"`` (the default without ``documents``) raises the :class:`OSError` of the
      first file that cannot be read in the order of ``paths`` (whichever
      partition fails first), as orna-cli stops there, and starts no partition
      after it; the rows of every file before it are not lost: they come with
      the exception as its attribute ``rows`` (a frame of the same columns).
      A list that cannot be read (:class:`orna.ListError`) ends the run the
      same way. ``"keep"`` gives such a file a row with its message in a
      column ``error`` (None for the others) and the machine that could not
      read it in ``host``, its other fields empty, and goes on: the default
      with ``documents=True``, as a folder batch with documents goes on past
      a file it cannot read in the window and in ``orna-cli --batch
      --documents``. On a cluster
      the exception names the machine too (``host``, and a note).
    - ``files_per_partition``: how many files one task analyses; default a
      few partitions per worker thread, at most 500 files each.
    - ``encoding``: read plain text in that encoding instead of finding it, as
      :func:`orna.analyse_file` does.
    - ``documents``: a folder in ``paths`` stands for its documents too
      (:func:`expand_paths`).
    - ``progress``: True for a bar on standard error (Debian's python3-tqdm
      when it is installed, else a plain counter), or a callable
      ``progress(done, total)`` called on this thread as partitions finish.

    The lists are checked on the client first (:func:`orna.check_lists`): a
    missing folder or list raises :class:`FileNotFoundError`, one that cannot
    be read or holds a threshold that is not a number :class:`orna.ListError`,
    before any task is submitted. On a cluster every worker's ``orna`` is
    checked against the client's version first (:class:`VersionMismatchError`).
    A partition whose workers found a file missing is run once more on
    another worker before its rows count (a machine that does not see the
    shared storage should not turn good files into errors).
    """
    if errors is None:
        errors = "keep" if documents else "raise"
    if errors not in ("raise", "keep"):
        raise ValueError('errors must be "raise" or "keep"')
    # Lists that would stop every run are refused here, before any task, not
    # hours into a run when some text first reaches a broken threshold.
    lists = check_lists(lists)
    # An unknown name fails here, at once, rather than on every worker.
    _check_encoding(encoding)
    encoded = expand_paths(paths, documents=documents)
    keep_errors = errors == "keep"
    columns = _columns(details, keep_errors)
    report = _ProgressReport(progress, len(encoded))
    try:
        if not encoded:
            return _frame([], columns)
        # The lists (a few KB) travel inside every task rather than scattered
        # once: scattered data cannot be recomputed, so losing every worker that
        # held it (an only worker its nanny restarts) would cancel the run.
        run = _Run(
            encoded,
            _read_lists(lists),
            _topic_bytes(topic),
            bool(quiet),
            details,
            keep_errors,
            encoding,
            columns,
            report,
        )
        client, own = _client_of(client)
        try:
            if client is None:
                return run.locally(files_per_partition)
            _check_versions(client)
            return run.on_cluster(client, files_per_partition, ship)
        finally:
            if own:
                client.close()
    finally:
        report.close()


class _Run:
    """One call of analyse_paths: its files, what every partition needs, and
    the partitions' frames as they come back."""

    def __init__(
        self,
        paths: List[bytes],
        lists: _Lists,
        topic: Optional[bytes],
        quiet: bool,
        details: bool,
        keep_errors: bool,
        encoding: Optional[str],
        columns: List[str],
        report: _ProgressReport,
    ) -> None:
        self.paths = paths
        self.lists = lists
        self.topic = topic
        self.quiet = quiet
        self.details = details
        self.keep_errors = keep_errors
        self.encoding = encoding
        self.columns = columns
        self.report = report
        self.partitions: List[Sequence[bytes]] = []
        self.results: List[Optional[pd.DataFrame]] = []
        # The error raised is that of the first file in the order of paths
        # that failed, as orna-cli stops there, whichever partition finishes
        # first: after a failure no later partition starts, and the earlier
        # ones still running are waited for, since one of them may fail on an
        # earlier file.
        self.first_error: Optional[Tuple[int, BaseException]] = None

    def args(self) -> Tuple[Any, ...]:
        return self.lists, self.topic, self.quiet, self.details, self.keep_errors, self.encoding

    def fail(self, index: int, error: BaseException) -> None:
        if self.first_error is None or index < self.first_error[0]:
            self.first_error = (index, error)

    def done(self, index: int, frame: Optional[pd.DataFrame], error: Optional[BaseException]) -> None:
        self.results[index] = frame
        if error is not None:
            self.fail(index, error)
        self.report.advance(len(self.partitions[index]))

    def outcome(self) -> pd.DataFrame:
        if self.first_error is not None:
            index, error = self.first_error
            # Every partition before the failing one has run (they are waited
            # for); the failing one gives the rows before its file.
            error.rows = _concat([f for f in self.results[: index + 1] if f is not None], self.columns)
            raise error
        return _concat([f for f in self.results if f is not None], self.columns)

    def locally(self, files_per_partition: Optional[int]) -> pd.DataFrame:
        """On Dask's local scheduler: threads of this process, which share
        the analysers' release of the GIL."""
        import dask
        from dask.callbacks import Callback

        threads = int(dask.config.get("num_workers", None) or os.cpu_count() or 1)
        self.partitions = _partitions(self.paths, files_per_partition, threads)
        self.results = [None] * len(self.partitions)
        failed_at = [len(self.partitions)]
        lock = threading.Lock()

        def run(i: int) -> Optional[Tuple[int, pd.DataFrame, Optional[BaseException]]]:
            if i > failed_at[0]:  # after a failure no later partition runs
                return None
            index, frame, error, _, _ = _analyse_partition(i, _joined(self.partitions[i]), *self.args())
            if error is not None:
                with lock:
                    failed_at[0] = min(failed_at[0], i)
            return index, frame, error

        def finished(key: Any, result: Any, dsk: Any, state: Any, worker_id: Any) -> None:
            if result is not None:  # on this thread, as each partition ends
                self.done(*result)

        tasks = [dask.delayed(run, pure=False)(i) for i in range(len(self.partitions))]
        with Callback(posttask=finished):
            dask.compute(*tasks, scheduler="threads", num_workers=threads)
        if self.keep_errors:
            for frame in self.results:
                if frame is not None:
                    _name_host(frame, socket.gethostname())
        return self.outcome()

    def on_cluster(self, client: Any, files_per_partition: Optional[int], ship: bool) -> pd.DataFrame:
        from distributed import as_completed

        threads = sum(client.nthreads().values())
        self.partitions = _partitions(self.paths, files_per_partition, threads)
        self.results = [None] * len(self.partitions)
        here = socket.gethostname()

        def items(i: int) -> Union[bytes, List[_Item]]:
            if not ship:
                return _joined(self.partitions[i])
            out: List[_Item] = []
            for p in self.partitions[i]:
                try:
                    out.append((p, _load_shipped(p, self.encoding)))
                except OSError as e:
                    # Kept as a row's message, or the end of the run, which the
                    # worker reports after the files before it.
                    out.append((p, str(e) if self.keep_errors else e))
                    if not self.keep_errors:
                        break
            return out

        # The scheduler holds a few partitions per thread at a time, so that a
        # corpus of millions of files is not millions of tasks at once, and
        # shipped texts are read only a little ahead of the workers.
        ahead = max(2, (2 if ship else 8) * threads)
        pending = as_completed(loop=client.loop)
        index_of: Dict[str, int] = {}
        # The partitions run again: where the first run's worker missed a
        # file, or (shipped) where the worker that held the texts was lost.
        # How often a shipped partition's scattered texts were lost with
        # their worker: they are read and sent again, a few times at most.
        again: set = set()
        resent: Dict[int, int] = {}
        # Shipped texts are scattered to the workers, not put inside the task
        # (a task of megabytes slows the scheduler, which warns of it).
        scattered: Dict[int, Any] = {}
        submitted = 0

        def scatter(data: List[_Item], workers: Optional[List[str]]) -> Any:
            # The worker it goes to may be lost on the way (a nanny restarting
            # the only one): wait for one and send again.
            for attempt in range(_SCATTER_ATTEMPTS):
                try:
                    [future] = client.scatter([data], hash=False, workers=workers)
                    return future
                except OSError:
                    if attempt == _SCATTER_ATTEMPTS - 1:
                        raise
                    client.wait_for_workers(1, timeout=_WORKER_WAIT_SECONDS)
                    time.sleep(0.1 * (attempt + 1))

        def submit(i: int, workers: Optional[List[str]] = None) -> None:
            if ship:
                data = scattered[i] = scatter(items(i), workers)
            else:
                data = items(i)
            # A partition sent away from a worker that missed a file stays away from it.
            placement = {} if workers is None else {"workers": workers, "allow_other_workers": False}
            future = client.submit(
                _analyse_partition, i, data, *self.args(), here if ship else None, pure=False, **placement
            )
            index_of[future.key] = i
            pending.add(future)

        def submit_next() -> None:
            nonlocal submitted
            if submitted >= len(self.partitions) or self.first_error is not None:
                return
            submit(submitted)
            submitted += 1

        def elsewhere(worker: Optional[str]) -> Optional[List[str]]:
            others = [w for w in client.scheduler_info()["workers"] if w != worker]
            return others or None

        try:
            for _ in range(min(ahead, len(self.partitions))):
                submit_next()
            for future in pending:
                i = index_of.pop(future.key)
                if future.status != "finished":
                    if ship and future.status == "cancelled" and resent.get(i, 0) < _SCATTER_ATTEMPTS:
                        # The scattered texts went with their worker: read and send them again.
                        resent[i] = resent.get(i, 0) + 1
                        scattered.pop(i, None)
                        submit(i)
                        continue
                    try:
                        error = future.exception()
                    except BaseException as e:  # a cancelled future raises here
                        error = e
                    self.fail(i, error)
                    self.report.advance(len(self.partitions[i]))
                else:
                    index, frame, error, missing, (host, worker) = future.result()
                    if missing and not ship and i not in again:
                        others = elsewhere(worker)
                        if others:
                            # A machine that does not see the file may be the only one.
                            again.add(i)
                            submit(i, others)
                            future.release()
                            continue
                    if error is not None:
                        _name_where(error, host, worker)
                    self.done(index, frame, error)
                scattered.pop(i, None)
                future.release()
                submit_next()
        except BaseException:
            client.cancel(list(pending.futures))
            raise
        return self.outcome()


# How often shipped texts are sent again when their worker is lost, and how
# long a send waits for a worker to come back.
_SCATTER_ATTEMPTS = 5
_WORKER_WAIT_SECONDS = 120


def _load_shipped(path: bytes, encoding: Optional[str]) -> Any:
    """A file the client ships: its text as the core loaded it, or the bytes of
    an fsspec URL's file (read as a file's bytes on the worker)."""
    if _is_url(path):
        payload, _ = _read_url(path, False)
        if isinstance(payload, BaseException):
            raise payload
        return payload
    return _orna.load_text(path, encoding)


def _name_where(error: BaseException, host: str, worker: Optional[str]) -> None:
    """The machine and worker that met the error, as its attributes and a note."""
    try:
        error.host = host  # type: ignore[attr-defined]
        error.worker = worker  # type: ignore[attr-defined]
        note = f"на машине {host}" + (f" (рабочий процесс {worker})" if worker else "")
        if hasattr(error, "add_note"):
            error.add_note(note)
    except AttributeError:  # an exception that takes no attributes
        pass


def _read_partition(
    part: Tuple[int, bytes],
    lists: _Lists,
    topic: Optional[bytes],
    quiet: bool,
    details: bool,
    keep_errors: bool,
    encoding: Optional[str],
    columns: List[str],
) -> pd.DataFrame:
    """Runs on a worker: one partition of :func:`read_paths` (its first
    file's place in the whole list and its paths joined by :func:`_joined`),
    indexed by the files' places in the whole list."""
    start, paths = part
    _, frame, error, _, _ = _analyse_partition(start, paths, lists, topic, quiet, details, keep_errors, encoding)
    if error is not None:
        raise error
    frame.index = pd.RangeIndex(start, start + len(frame))
    return frame


def _read_partition_size(files: int) -> int:
    """The default files_per_partition of :func:`read_paths`, which cannot
    know the cluster it will run on. Each task costs the scheduler, the
    client and its worker a few milliseconds of their own, and a worker of
    one thread waits a round trip to the scheduler for its next task; a task
    of 1000 ordinary texts (about a quarter of a second) makes that about 1 %,
    where 100 texts a task made it more than 10 % on two cores. A smaller run
    still gets 20 partitions, for the workers to share and for the progress
    bar, down to 100 files a partition."""
    return max(100, min(1000, math.ceil(files / 20)))


def read_paths(
    paths: Any,
    *,
    lists: Optional[PathLike] = None,
    topic: Optional[str] = None,
    quiet: bool = False,
    details: bool = False,
    errors: Optional[str] = None,
    files_per_partition: Optional[int] = None,
    encoding: Optional[str] = None,
    documents: bool = False,
) -> Any:
    """The analysis of every file of ``paths`` as a lazy
    ``dask.dataframe.DataFrame``: nothing runs until it is asked for
    (``.compute()``, ``.persist()``, ``.to_csv(...)``),
    so ``distributed.progress`` follows it (the dashboard needs bokeh) and results can be
    written partition by partition. One partition per ``files_per_partition``
    files (by default a twentieth of the files, rounded up, kept between 100
    and 1000: large tasks keep the scheduler and the client nearly idle, and
    a smaller run still has 20 partitions to share and to show progress by),
    indexed by the files' places in ``paths``; the columns and dtypes
    are :func:`analyse_paths`'s (its ``meta`` is that of every frame), and
    ``read_paths(...).compute()`` equals ``analyse_paths(...)`` with the same
    arguments. The workers read the files (``ship`` is not offered: the
    client would have to read everything up front).

    The lists are checked and the paths expanded on the client, now; a file
    that cannot be read fails its partition with ``errors="raise"`` (and the
    computation with it), so for a long run ``errors="keep"`` keeps every row
    done; :func:`analyse_paths` hands the rows done to its exception. With
    ``documents=True`` errors are kept unless ``errors="raise"`` is given,
    as in :func:`analyse_paths`.
    """
    import dask.dataframe as dd

    if errors is None:
        errors = "keep" if documents else "raise"
    if errors not in ("raise", "keep"):
        raise ValueError('errors must be "raise" or "keep"')
    if files_per_partition is not None and files_per_partition < 1:
        raise ValueError("files_per_partition must be at least 1")
    lists = check_lists(lists)
    if encoding is not None:
        from . import _check_encoding

        _check_encoding(encoding)
    encoded = expand_paths(paths, documents=documents)
    if files_per_partition is None:
        files_per_partition = _read_partition_size(len(encoded))
    keep_errors = errors == "keep"
    columns = _columns(details, keep_errors)
    meta = _frame([], columns)
    if not encoded:
        return dd.from_pandas(meta, npartitions=1)
    parts = [(i, _joined(encoded[i : i + files_per_partition])) for i in range(0, len(encoded), files_per_partition)]
    divisions = [start for start, _ in parts] + [len(encoded) - 1]
    return dd.from_map(
        _read_partition,
        parts,
        args=[_read_lists(lists), _topic_bytes(topic), bool(quiet), details, keep_errors, encoding, columns],
        meta=meta,
        divisions=divisions,
        label="orna-read-paths",
    )


def _texts_partition(
    texts: Any, topics: Any, lists: _Lists, quiet: bool, encoding: Optional[str], details: bool, keep_errors: bool
) -> pd.DataFrame:
    """Runs on a worker: one partition of :func:`analyse_texts`, a pandas
    Series of texts (with a Series of topic lines, one topic line, or None)
    or a bag's list of texts or (text, topic line) pairs."""
    from . import _texts_frame

    analyser = _analyser_on_worker(lists, quiet)
    if isinstance(texts, pd.Series):
        index = texts.index
        texts = list(texts)
    else:
        index = None
        texts = list(texts)
        if topics is None and texts and all(isinstance(t, tuple) and len(t) == 2 for t in texts):
            texts, topics = [t for t, _ in texts], [topic for _, topic in texts]
    return _texts_frame(analyser, texts, topics, index, encoding, details, keep_errors, None)


def analyse_texts(
    texts: Any,
    topics: Any = None,
    *,
    lists: Optional[PathLike] = None,
    quiet: bool = False,
    encoding: Optional[str] = None,
    details: bool = False,
    errors: str = "raise",
) -> Any:
    """:func:`orna.analyse_texts` over a Dask collection of texts, as a lazy
    ``dask.dataframe.DataFrame`` of the same columns: each partition runs on
    a worker with the word lists the client read (they travel with the
    tasks), and nothing runs until it is asked for (``.compute()``,
    ``.persist()``, ``.to_csv(...)``; ``distributed.progress`` follows it).

    - ``texts``: a ``dask.dataframe.Series`` of ``str`` or ``bytes`` (a frame's
      column), whose index the rows keep; or a ``dask.bag.Bag`` of texts or of
      ``(text, topic line)`` pairs, whose rows are numbered within each
      partition.
    - ``topics``: None (one space: no topic), one topic line for every text,
      or, with a Series, a Series of topic lines divided as ``texts`` is (a
      column of the same frame).
    - ``errors``: ``"raise"`` fails the partition, and the computation, at a
      text that cannot be read; ``"keep"`` gives it a row with its message in
      ``error``.

    Each partition's texts run one after another on one analyser, so a
    partition's rows equal :func:`orna.analyse_texts` over its texts.
    """
    import dask.bag as db
    import dask.dataframe as dd

    if errors not in ("raise", "keep"):
        raise ValueError('errors must be "raise" or "keep"')
    lists = check_lists(lists)
    _check_encoding(encoding)
    keep_errors = errors == "keep"
    meta = _frame([], _columns(details, keep_errors))
    read = _read_lists(lists)
    if isinstance(texts, dd.Series):
        if isinstance(topics, dd.Series):
            return dd.map_partitions(
                _texts_partition,
                texts,
                topics,
                read,
                bool(quiet),
                encoding,
                details,
                keep_errors,
                meta=meta,
                align_dataframes=False,
            )
        if topics is not None and not isinstance(topics, str):
            raise TypeError(f"topics must be None, a str or a dask Series, not {type(topics).__name__}")
        return texts.map_partitions(
            _texts_partition, topics, read, bool(quiet), encoding, details, keep_errors, meta=meta
        )
    if isinstance(texts, db.Bag):
        if topics is not None and not isinstance(topics, str):
            raise TypeError(
                f"topics of a bag must be None or a str, not {type(topics).__name__}: "
                "give (text, topic line) pairs instead"
            )
        parts = texts.map_partitions(
            _texts_partition, topics, read, bool(quiet), encoding, details, keep_errors
        ).to_delayed()
        return dd.from_delayed(parts, meta=meta, verify_meta=False)
    raise TypeError(
        f"texts must be a dask Series or bag, not {type(texts).__name__}: " "orna.analyse_texts takes texts in memory"
    )
