"""Analysing many files on a Dask cluster.

    >>> from distributed import Client
    >>> import orna.dask
    >>> client = Client("tcp://scheduler:8786")
    >>> frame = orna.dask.analyse_paths(paths)          # one row per file
    >>> frame["verdict"].value_counts(dropna=False)
    >>> lazy = orna.dask.read_paths("/srv/corpus/*/*.txt")  # lazy: progress, to_csv, persist

The files are split into partitions; each partition is one task, which a
worker runs with one :class:`orna.Analyser` per worker thread. The word lists
are read once, on the client, and travel inside every task (they are a few
KB), so the workers need no lists of their own, every worker uses the same
ones, and any worker, a restarted one too, can run any partition.

``paths`` is a list of paths, or one path (``str``, ``bytes`` or
``os.PathLike``). Each is made absolute on the client, so the workers need not
start where the client did; a folder stands for its texts as ``orna-cli
--batch`` lists them (the ``.txt`` files, sorted); a single path with a glob
character (``*``, ``?``, ``[``) is expanded on the client, sorted.

The frame has one row per file, in the order of ``paths``, with the fields of
``orna-cli --json`` flattened: ``file``, ``topic``, ``verdict``,
``decided_at``, ``stopped``, then the metrics under their own names
(``symbols``, ``service_symbols``, ``words``, ``avg_word_length``,
``low_share``, ``high_share``, ``share_difference``, ``share_ratio``), what the
reader found (``format``, ``encoding``, ``replaced``; files and documents are
read as :func:`orna.analyse_file` reads them, ``encoding=`` as there), and with
``details=True`` the object columns ``dialogs`` (lists of
``{"caption", "text"}``) and ``protocol`` (lists of lines). Every frame has
the same columns with the same dtypes (:data:`DTYPES`), an empty one too.

A frame says only what each run found, so it differs from ``orna-cli --json``
(and :class:`orna.Result`) in three ways:

- a metric the run did not compute (a text under 5000 bytes, a run stopped at a
  gate) is missing (``NaN``), where ``orna-cli`` shows the value of the run
  before it, as runs sharing one run state do;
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
import threading
from typing import Any, Dict, Iterable, List, Optional, Sequence, Tuple, Union

import pandas as pd

from . import PathLike, _orna, _path_bytes, _read_list_files, _topic_bytes, check_lists, default_lists_dir

__all__ = ["analyse_paths", "read_paths", "expand_paths", "COLUMNS", "METRIC_COLUMNS", "SOURCE_COLUMNS", "DETAIL_COLUMNS",
           "DTYPES", "VERDICTS"]

#: The columns of every frame, in order.
COLUMNS = ["file", "topic", "verdict", "decided_at", "stopped"]
#: The metric columns that follow them.
METRIC_COLUMNS = ["symbols", "service_symbols", "words", "avg_word_length", "low_share", "high_share",
                  "share_difference", "share_ratio"]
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
    "file": object, "topic": object, "verdict": pd.CategoricalDtype(VERDICTS), "decided_at": object,
    "stopped": object,
    "symbols": "Int64", "service_symbols": "Int64", "words": "Int64",
    "avg_word_length": "float64", "low_share": "float64", "high_share": "float64",
    "share_difference": "float64", "share_ratio": "float64",
    "format": object, "encoding": object, "replaced": "Int64",
    "dialogs": object, "protocol": object, "error": object,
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


def _joined(paths: Sequence[bytes]) -> bytes:
    """The paths of a partition the workers read, as they travel in the task
    graph: one bytes object, the paths separated by NUL (which no path
    holds). The scheduler and the client walk every object of a task's
    arguments, and thousands of separate paths cost them more than the
    workers' analysis of a small partition."""
    return b"\0".join(paths)


def _analyse_partition(index: int, items: Union[bytes, Sequence[_Item]], lists: _Lists, topic: Optional[bytes],
                       quiet: bool, details: bool, keep_errors: bool,
                       encoding: Optional[str] = None) -> Tuple[int, pd.DataFrame, Optional[BaseException]]:
    """Runs on a worker: analyses one partition, its items or (bytes) its
    paths joined by :func:`_joined`. A file that cannot be read (unless its
    error is kept in a row) or a list error ends the partition as orna-cli
    ends there: the rows before it come back with the error, which the client
    raises, so that the rows done are not lost."""
    analyser = _analyser_on_worker(lists, quiet)
    if isinstance(items, bytes):
        items = [(path, None) for path in items.split(b"\0")]
    # The whole partition in one call: the runs give columns, not a dict per
    # file, and the frame is made of them at once.
    columns, error, _missing = analyser.run_partition(list(items), topic, encoding, details, keep_errors)
    return index, _columns_frame(columns, _columns(details, keep_errors)), error


def _columns(details: bool, keep_errors: bool) -> List[str]:
    return (COLUMNS + METRIC_COLUMNS + SOURCE_COLUMNS + (DETAIL_COLUMNS if details else [])
            + (["error"] if keep_errors else []))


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
    do not depend on the folder they started in."""
    if _one_path(paths):
        path = _path_bytes(paths)
        if any(c.encode() in path for c in _GLOB_CHARACTERS):
            given = [os.fsencode(p) for p in sorted(glob.glob(path))]
        else:
            given = [path]
    else:
        given = [_path_bytes(p) for p in paths]
    out: List[bytes] = []
    for path in given:
        path = os.path.abspath(path)
        if os.path.isdir(path):
            names = _orna.list_batch_folder(path, documents)
            out.extend(os.path.join(path, name) for name in names or [])
        else:
            out.append(path)
    return out


def _partitions(paths: Sequence[bytes], files_per_partition: Optional[int], threads: int) -> List[Sequence[bytes]]:
    if files_per_partition is None:
        # A few partitions per thread, so that the threads end together.
        files_per_partition = max(1, min(500, math.ceil(len(paths) / (4 * max(1, threads)))))
    if files_per_partition < 1:
        raise ValueError("files_per_partition must be at least 1")
    return [paths[i:i + files_per_partition] for i in range(0, len(paths), files_per_partition)]


def analyse_paths(paths: Iterable[PathLike], *, client: Any = None, lists: Optional[PathLike] = None,
                  topic: Optional[str] = None, quiet: bool = False, ship: bool = False, details: bool = False,
                  errors: str = "raise", files_per_partition: Optional[int] = None,
                  encoding: Optional[str] = None, documents: bool = False) -> pd.DataFrame:
    """Analyses every file of ``paths`` on a Dask cluster; one row per file,
    in the order of ``paths`` (see the module's description for the columns,
    and :func:`expand_paths` for what ``paths`` can be).

    - ``client``: a ``distributed.Client``; default the current one.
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
      the workers, not all at once.
    - ``details``: add the object columns ``dialogs`` and ``protocol``.
    - ``errors``: ``"raise"`` (the default) raises the :class:`OSError` of the
      first file that cannot be read in the order of ``paths`` (whichever
      partition fails first), as orna-cli stops there, and starts no partition
      after it; the rows of every file before it are not lost: they come with
      the exception as its attribute ``rows`` (a frame of the same columns).
      A list that cannot be read (:class:`orna.ListError`) ends the run the
      same way. ``"keep"`` gives such a file a row with its message in a
      column ``error`` (None for the others) and its other fields empty, and
      goes on.
    - ``files_per_partition``: how many files one task analyses; default a
      few partitions per worker thread, at most 500 files each.
    - ``encoding``: read plain text in that encoding instead of finding it, as
      :func:`orna.analyse_file` does.
    - ``documents``: a folder in ``paths`` stands for its documents too
      (:func:`expand_paths`).

    The lists are checked on the client first (:func:`orna.check_lists`): a
    missing folder or list raises :class:`FileNotFoundError`, one that cannot
    be read or holds a threshold that is not a number :class:`orna.ListError`,
    before any task is submitted.
    """
    if errors not in ("raise", "keep"):
        raise ValueError('errors must be "raise" or "keep"')
    if client is None:
        from distributed import get_client
        client = get_client()
    from distributed import as_completed

    # Lists that would stop every run are refused here, before any task, not
    # hours into a run when some text first reaches a broken threshold.
    lists = check_lists(lists)
    encoded = expand_paths(paths, documents=documents)
    keep_errors = errors == "keep"
    columns = _columns(details, keep_errors)
    if encoding is not None:
        # An unknown name fails here, at once, rather than on every worker.
        from . import _check_encoding
        _check_encoding(encoding)
    if not encoded:
        return _frame([], columns)

    # The lists (a few KB) travel inside every task rather than scattered
    # once: scattered data cannot be recomputed, so losing every worker that
    # held it (an only worker its nanny restarts) would cancel the run.
    lists_read = _read_lists(lists)
    topic_bytes = _topic_bytes(topic)
    threads = sum(client.nthreads().values())
    partitions = _partitions(encoded, files_per_partition, threads)

    def items(i: int) -> Union[bytes, List[_Item]]:
        if not ship:
            return _joined(partitions[i])
        out: List[_Item] = []
        for p in partitions[i]:
            try:
                out.append((p, _orna.load_text(p, encoding)))
            except OSError as e:
                # Kept as a row's message, or the end of the run, which the
                # worker reports after the files before it.
                out.append((p, str(e) if keep_errors else e))
                if not keep_errors:
                    break
        return out

    def submit(i: int) -> Any:
        return client.submit(_analyse_partition, i, items(i), lists_read, topic_bytes, quiet, details,
                             keep_errors, encoding, pure=False)

    # The scheduler holds a few partitions per thread at a time, so that a
    # corpus of millions of files is not millions of tasks at once, and
    # shipped texts are read only a little ahead of the workers.
    ahead = max(2, (2 if ship else 8) * threads)
    results: List[Optional[pd.DataFrame]] = [None] * len(partitions)
    pending = as_completed()
    index_of: Dict[str, int] = {}
    submitted = 0
    # The error raised is that of the first file in the order of paths that
    # failed, as orna-cli stops there, whichever partition finishes first:
    # after a failure no later partition starts, and the earlier ones still
    # running are waited for, since one of them may fail on an earlier file.
    first_error: Optional[Tuple[int, BaseException]] = None

    def fail(index: int, error: BaseException) -> None:
        nonlocal first_error
        if first_error is None or index < first_error[0]:
            first_error = (index, error)

    def done_before(index: int) -> pd.DataFrame:
        # Every partition before the failing one has run (they are waited
        # for); the failing one gives the rows before its file.
        return _concat([frame for frame in results[:index + 1] if frame is not None], columns)

    def submit_next() -> None:
        nonlocal submitted
        if submitted >= len(partitions) or first_error is not None:
            return
        # A shipped file the client could not read travels in the partition
        # and ends it on the worker, after the files before it.
        future = submit(submitted)
        index_of[future.key] = submitted
        pending.add(future)
        submitted += 1

    try:
        for _ in range(min(ahead, len(partitions))):
            submit_next()
        for future in pending:
            if future.status == "error":
                fail(index_of[future.key], future.exception())
            else:
                index, frame, error = future.result()
                results[index] = frame
                if error is not None:
                    fail(index, error)
            future.release()
            submit_next()
    except BaseException:
        client.cancel(list(pending.futures))
        raise
    if first_error is not None:
        index, error = first_error
        error.rows = done_before(index)
        raise error

    return _concat([frame for frame in results if frame is not None], columns)


def _read_partition(part: Tuple[int, bytes], lists: _Lists, topic: Optional[bytes], quiet: bool,
                    details: bool, keep_errors: bool, encoding: Optional[str], columns: List[str]) -> pd.DataFrame:
    """Runs on a worker: one partition of :func:`read_paths` (its first
    file's place in the whole list and its paths joined by :func:`_joined`),
    indexed by the files' places in the whole list."""
    start, paths = part
    _, frame, error = _analyse_partition(start, paths, lists, topic, quiet, details, keep_errors, encoding)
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


def read_paths(paths: Any, *, lists: Optional[PathLike] = None, topic: Optional[str] = None, quiet: bool = False,
               details: bool = False, errors: str = "raise", files_per_partition: Optional[int] = None,
               encoding: Optional[str] = None, documents: bool = False) -> Any:
    """The analysis of every file of ``paths`` as a lazy
    ``dask.dataframe.DataFrame``: nothing runs until it is asked for
    (``.compute()``, ``.persist()``, ``.to_csv(...)``, ``.to_parquet(...)``),
    so ``distributed.progress`` and the dashboard follow it and results can be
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
    done; :func:`analyse_paths` hands the rows done to its exception.
    """
    import dask.dataframe as dd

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
    parts = [(i, _joined(encoded[i:i + files_per_partition])) for i in range(0, len(encoded), files_per_partition)]
    divisions = [start for start, _ in parts] + [len(encoded) - 1]
    return dd.from_map(_read_partition, parts, args=[_read_lists(lists), _topic_bytes(topic), bool(quiet), details,
                                                      keep_errors, encoding, columns],
                       meta=meta, divisions=divisions, label="orna-read-paths")
