"""The ОРНА analyser from Python.

Classifies Russian texts by functional style, as the desktop program and
``orna-cli`` do: each run gives a :class:`Result` that holds, field for field,
the object ``orna-cli --json`` prints for the same text.

    >>> import orna
    >>> r = orna.analyse_file("../shared/corpus/art/art_0001.txt")
    >>> r.verdict, r.decided_at, r.metrics.avg_word_length
    ('free', '4.3', 5.0598)

Files are read as ``orna-cli`` reads them: plain text in Windows-1251, or
UTF-8 when the bytes are valid UTF-8 with non-ASCII bytes, UTF-8 or UTF-16
after a byte-order mark, KOI8-R, CP866 or Mac Cyrillic when the statistics
find them (``encoding=`` names one instead); documents (.docx, .odt, .rtf,
PDF, .fb2, .epub, .html) as the text a paste of them gives. Every line break
becomes CR LF. The result says what was found (``format``, ``encoding``) and
how many characters Windows-1251 could not hold (``replaced``); when more
than 1 % of the letters were lost so, a :class:`UserWarning` says it.
A run that the analyser itself stops (a text shorter than
:data:`MIN_TEXT_BYTES` bytes, an empty
topic line, a gate of the refinement) is a result with
``stopped`` set, not an exception; the figures such a run did not compute are
None (:attr:`Result.carried` lists them). Exceptions are kept for what orna-cli
refuses: a file that cannot be read (:class:`OSError`, with ``errno`` and
``filename``: :class:`FileReadError`) and a word list that
exists but cannot be read or holds a threshold that is not a number
(:class:`ListError`), with orna-cli's Russian messages. The word lists are
checked when an analyser is made (:func:`check_lists`): a missing folder or
list raises :class:`FileNotFoundError` and a broken one :class:`ListError`
there, before any text is analysed.

A run releases the GIL. One :class:`Analyser` runs one text at a time (its run
state is shared by its runs, as in the program); separate analysers are
independent and can run on several threads at once. :func:`analyse_texts`
analyses many texts already in memory (a list, a column of a frame) into a
pandas frame.
"""

from __future__ import annotations

import errno as _errno
import os
import sys
import time
from dataclasses import dataclass, field
from typing import Any, Callable, Dict, Iterable, List, Optional, Tuple, Union

from . import _orna
from ._orna import ListError

__all__ = [
    "Analyser",
    "Dialog",
    "FileReadError",
    "ListError",
    "Metrics",
    "Result",
    "analyse",
    "analyse_file",
    "analyse_texts",
    "check_lists",
    "default_lists_dir",
    "MAX_TEXT_BYTES",
    "MIN_TEXT_BYTES",
    "MIN_WORDS",
    "MIN_AVG_WORD_LENGTH",
    "FORMAL_AVG_WORD_LENGTH",
    "MIN_GROUP_SHARE",
    "NEUTRAL_SHARE_DIFFERENCE",
    "FORMAL_SHARE_DIFFERENCE",
    "FREE_HIGH_SHARE",
    "FREE_SHARE_RATIO",
    "FREE_VOTES_NEEDED",
    "DECIDING_STEPS",
    "CARRIED_METRICS",
]

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
TextLike = Union[str, bytes, bytearray, memoryview]

#: The analyser's version, the same as ``orna-cli --version`` and the
#: package's metadata.
__version__: str = _orna.__version__

#: The largest text accepted, in bytes (128 MiB), as in orna-cli.
MAX_TEXT_BYTES: int = _orna.MAX_TEXT_BYTES

# What a run is judged against, as the analyser itself has it; the shares are
# in per cent, as in Metrics.
#: The shortest text a run accepts, in bytes.
MIN_TEXT_BYTES: int = _orna.MIN_TEXT_BYTES
#: Fewer words than this stop the run (step 2.3).
MIN_WORDS: int = _orna.MIN_WORDS
#: A shorter average word length stops the run (step 2.4).
MIN_AVG_WORD_LENGTH: float = _orna.MIN_AVG_WORD_LENGTH
#: A longer average word length points to the formal styles (step 4.1).
FORMAL_AVG_WORD_LENGTH: float = _orna.FORMAL_AVG_WORD_LENGTH
#: One of the two group shares must reach it, or the run stops (stage 3).
MIN_GROUP_SHARE: float = _orna.MIN_GROUP_SHARE
#: A share difference above it points to the formal styles, below it to the free ones (step 4.2).
NEUTRAL_SHARE_DIFFERENCE: float = _orna.NEUTRAL_SHARE_DIFFERENCE
#: The three votes of the extended lists (step 4.10): a larger difference votes
#: formal, a strong-group share or a ratio from these values votes free.
FORMAL_SHARE_DIFFERENCE: float = _orna.FORMAL_SHARE_DIFFERENCE
FREE_HIGH_SHARE: float = _orna.FREE_HIGH_SHARE
FREE_SHARE_RATIO: float = _orna.FREE_SHARE_RATIO
#: How many of the three votes make the text free.
FREE_VOTES_NEEDED: int = _orna.FREE_VOTES_NEEDED
#: The steps that give a verdict, as ``decided_at`` spells them.
DECIDING_STEPS: Tuple[str, ...] = _orna.DECIDING_STEPS
#: The metrics that a run which stops before them keeps from the run before it.
CARRIED_METRICS: Tuple[str, ...] = _orna.CARRIED_METRICS


class FileReadError(OSError):
    """A file (or bytes given as one) that could not be read, as orna-cli
    refuses it: ``str()`` is orna-cli's Russian message, ``errno`` the
    system's code (``ENOENT`` for a missing file, ``EACCES``, ``EISDIR``, ...)
    or the nearest one for what the reader refuses (``EFBIG`` over 128 MiB,
    ``EINVAL`` not a text, ``ENOTSUP`` a document it cannot read), ``filename``
    the path as given (``"-"`` for a text given directly). A missing file's is
    also a :class:`FileNotFoundError`, one without the right to read it a
    :class:`PermissionError`, a folder an :class:`IsADirectoryError`."""

    def __init__(self, code: int, message: str, filename: str) -> None:
        super().__init__(code, os.strerror(code), filename)
        self.message = message

    def __str__(self) -> str:
        return self.message

    def __reduce__(self) -> Any:
        # Across processes (from a Dask worker) as the same class, message and codes.
        return _file_error, (self.errno, self.message, self.filename)


class MissingFileError(FileReadError, FileNotFoundError):
    """A file that is not there: :class:`FileReadError` and :class:`FileNotFoundError`."""


class FileAccessError(FileReadError, PermissionError):
    """A file the process may not read: :class:`FileReadError` and :class:`PermissionError`."""


class FolderGivenError(FileReadError, IsADirectoryError):
    """A folder where a file was expected: :class:`FileReadError` and :class:`IsADirectoryError`."""


def _file_error(code: int, message: str, filename: str) -> FileReadError:
    kind = {
        _errno.ENOENT: MissingFileError,
        _errno.EACCES: FileAccessError,
        _errno.EPERM: FileAccessError,
        _errno.EISDIR: FolderGivenError,
    }.get(code, FileReadError)
    return kind(code, message, filename)


_orna.set_file_error(_file_error)


@dataclass(frozen=True)
class Metrics:
    """The run's figures. The five shares and lengths are the analyser's
    four-decimal values, None where the run stopped before computing them
    (:attr:`Result.carried`: orna-cli shows the value of the run before
    there, which :meth:`Result.to_dict` gives back)."""

    symbols: int
    service_symbols: int
    words: int
    avg_word_length: Optional[float]
    low_share: Optional[float]
    high_share: Optional[float]
    share_difference: Optional[float]
    share_ratio: Optional[float]

    def to_dict(self) -> Dict[str, Any]:
        return dict(self.__dict__)


@dataclass(frozen=True)
class Dialog:
    """A dialog the run showed: its caption and text."""

    caption: str
    text: str

    def to_dict(self) -> Dict[str, str]:
        return {"caption": self.caption, "text": self.text}


@dataclass(frozen=True, repr=False)
class Result:
    """One run, with the fields of one ``orna-cli --json`` object, which
    :meth:`to_dict` gives back exactly.

    - ``file``: the file's path as given (``"-"`` for a text given directly).
    - ``topic``: the topic line of the run, lower-cased.
    - ``verdict``: ``"free"``, ``"formal"``, ``"unclassified"`` or None.
    - ``decided_at``: the step that decided, one of :data:`DECIDING_STEPS`, or None.
    - ``stopped``: why the run stopped short of a verdict, or None: the
      protocol line of the failure, or for an empty topic line (which writes
      no protocol line; ``orna-cli`` has null there) the warning it gave, as
      in the frames of :func:`analyse_texts` and :mod:`orna.dask`.
    - ``metrics``: :class:`Metrics`; a figure the run did not compute is None.
    - ``carried``: the figures the run did not compute, by name (of
      :data:`CARRIED_METRICS`), each with the value ``orna-cli`` shows for it:
      the analyser's run before it (0 for a fresh analyser), which runs that
      share one run state keep.
    - ``dialogs``: the dialogs of the run, in order.
    - ``protocol``: the run's protocol lines, without their date-time text.
    - ``format``: what the file turned out to be (``"txt"``, ``"docx"``, ``"doc"``,
      ``"odt"``, ``"rtf"``, ``"pdf"``, ``"djvu"``, ``"fb2"``, ``"epub"``, ``"html"``).
    - ``encoding``: the encoding read (``"windows-1251"``, ``"utf-8"``,
      ``"koi8-r"``, ...), None for PDF, DjVu, Word 97–2003 and RTF, which carry
      their own (``"windows-1251"`` for an RTF whose bytes are not in the code
      page it declares).
    - ``replaced``: characters Windows-1251 could not hold, each made ``?``.
    - ``warnings``: why the text does not look like Russian prose (too few
      letters or Cyrillic letters, mostly capitals as after a wrong encoding,
      words longer than any Russian text has), one Russian sentence each;
      empty for most texts. The run itself is as it would be without them.

    With ``explain=True`` (``orna-cli --json --explain``), which words decided:

    - ``marks``: one dict per marked word, ``{"start", "length", "kind",
      "group"}``: ``start`` and ``length`` in characters of the text as loaded
      (every line break CR LF, so ``len`` of a ``str`` with ``\r\n`` breaks);
      ``kind`` ``"weak"`` (counted at step 3.1), ``"strong"`` (step 3.2),
      ``"service"`` (a service word the preprocessing took out) or
      ``"reliable"`` (a reliable group of step 4.13, when the run got there);
      ``group`` the list entry that matched. In order of ``start``.
    - ``mark_counts``: ``{"weak": N, "strong": M}``, the sums of steps 3.1 and
      3.2 in the protocol.
    - ``profile``: for a text of more than 3000 words, one dict per window of
      ``explain_window`` words moved by half of it, ``{"start", "end",
      "avg_word_length", "share_difference"}``; empty for a shorter text.

    ``pandas.DataFrame(result.marks)`` and ``pandas.DataFrame(result.profile)``
    make tables of them. Without ``explain`` the three are None.
    """

    file: str
    topic: str
    verdict: Optional[str]
    decided_at: Optional[str]
    stopped: Optional[str]
    metrics: Metrics
    dialogs: Tuple[Dialog, ...]
    protocol: Tuple[str, ...]
    format: Optional[str] = None
    encoding: Optional[str] = None
    replaced: Optional[int] = None
    marks: Optional[List[Dict[str, Any]]] = None
    mark_counts: Optional[Dict[str, int]] = None
    profile: Optional[List[Dict[str, Any]]] = None
    carried: Dict[str, float] = field(default_factory=dict)
    warnings: Tuple[str, ...] = ()

    @classmethod
    def from_dict(cls, d: Dict[str, Any], carried: Iterable[str] = ()) -> "Result":
        """The result of an ``orna-cli --json`` object (as ``json.loads`` gives
        it). The object does not say which figures the run computed itself:
        ``carried`` names those it did not (default none), as
        :attr:`Result.carried` has them."""
        carried = tuple(carried)
        unknown = set(carried) - set(CARRIED_METRICS)
        if unknown:
            raise ValueError(f"carried: not a metric a run carries over: {', '.join(sorted(unknown))}")
        # A whole value is an integer in the JSON; the figure is a float all the same.
        figures = {k: v if k in ("symbols", "service_symbols", "words") else float(v) for k, v in d["metrics"].items()}
        stopped = d["stopped"]
        if stopped is None and d["verdict"] is None and d["dialogs"]:
            # The empty topic line's gate: no protocol line, only its warning.
            stopped = d["dialogs"][-1]["text"]
        return cls(
            file=d["file"],
            topic=d["topic"],
            verdict=d["verdict"],
            decided_at=d["decided_at"],
            stopped=stopped,
            metrics=Metrics(**{k: None if k in carried else v for k, v in figures.items()}),
            dialogs=tuple(Dialog(x["caption"], x["text"]) for x in d["dialogs"]),
            protocol=tuple(d["protocol"]),
            format=d.get("format"),
            encoding=d.get("encoding"),
            replaced=d.get("replaced"),
            # Plain lists of dicts: what pandas.DataFrame takes in one call.
            marks=d["explain"]["marks"] if "explain" in d else None,
            mark_counts=d["explain"]["counts"] if "explain" in d else None,
            profile=d["explain"]["profile"] if "explain" in d else None,
            carried={k: figures[k] for k in CARRIED_METRICS if k in carried},
            warnings=tuple(d.get("warnings", ())),
        )

    def to_dict(self) -> Dict[str, Any]:
        """The object ``orna-cli --json`` prints for this run, as ``json.loads``
        gives it: the figures the run did not compute as the values it carried
        (:attr:`carried`), an empty-topic stop as null."""
        metrics = self.metrics.to_dict()
        for k, v in self.carried.items():
            metrics[k] = v
        # Every other stop is a line of the protocol; the gate's warning is not.
        stopped = self.stopped if self.stopped is None or self.stopped in self.protocol else None
        d = {
            "file": self.file,
            "topic": self.topic,
            "verdict": self.verdict,
            "decided_at": self.decided_at,
            "stopped": stopped,
            "metrics": metrics,
            "dialogs": [x.to_dict() for x in self.dialogs],
            "protocol": list(self.protocol),
        }
        if self.format is not None:
            d.update(format=self.format, encoding=self.encoding, replaced=self.replaced)
        if self.warnings:
            d["warnings"] = list(self.warnings)
        if self.marks is not None:
            d["explain"] = {"marks": self.marks, "counts": self.mark_counts, "profile": self.profile}
        return d

    def __repr__(self) -> str:
        m = self.metrics
        shown = [f"file={self.file!r}", f"verdict={self.verdict!r}", f"decided_at={self.decided_at!r}"]
        if self.stopped is not None:
            stopped = self.stopped.strip()
            shown.append(f"stopped={stopped if len(stopped) <= 60 else stopped[:59] + '…'!r}")
        shown += [
            f"words={m.words}",
            f"avg_word_length={m.avg_word_length!r}",
            f"share_difference={m.share_difference!r}",
        ]
        if self.warnings:
            shown.append(f"warnings={len(self.warnings)}")
        return f"Result({', '.join(shown)})"

    @classmethod
    def _of_run(cls, run: Tuple[Dict[str, Any], List[str]]) -> "Result":
        """The result of the core's annotated run: (the orna-cli --json object, the metrics it carried)."""
        d, carried = run
        return cls.from_dict(d, carried)


# The seven list files, as the core names them.
_LIST_NAMES: Tuple[str, ...] = _orna.LIST_NAMES


def default_lists_dir() -> str:
    """The word lists used when none are given: ``./lists`` when it holds the
    seven lists (an unrelated ``lists`` folder in the working directory does
    not take over), else the lists beside the package (the source tree's in
    the build tree, else the installed ones)."""
    if all(os.path.isfile(os.path.join("lists", name)) for name in _LIST_NAMES):
        return "lists"
    try:
        from ._locations import LISTS_DIRS
    except ImportError:  # a package put together by hand
        LISTS_DIRS = []
    here = os.path.dirname(os.path.abspath(__file__))
    for d in LISTS_DIRS:
        d = os.path.normpath(os.path.join(here, d))
        if os.path.isdir(d):
            return d
    return LISTS_DIRS[-1] if LISTS_DIRS else "lists"


def _path_bytes(path: PathLike) -> bytes:
    return os.fsencode(os.fspath(path))


def check_lists(lists: Optional[PathLike] = None) -> str:
    """Reads the seven word lists of the folder ``lists`` (default
    :func:`default_lists_dir`) and every threshold of the reliable groups, as
    a run would; gives back the folder. Raises :class:`FileNotFoundError` for
    a missing folder or list and :class:`ListError` for a list that cannot be
    read or a threshold that is not a number (naming its line), with Russian
    messages that name the file."""
    folder = default_lists_dir() if lists is None else lists
    _orna.check_lists(_path_bytes(folder))
    return os.fsdecode(os.fspath(folder))


def _text_bytes(text: TextLike) -> bytes:
    if isinstance(text, str):
        # surrogateescape gives back the bytes of text that came from a file
        # decoded the same way.
        return text.encode("utf-8", "surrogateescape")
    if isinstance(text, (bytes, bytearray, memoryview)):
        return bytes(text)
    raise TypeError(f"text must be str or bytes, not {type(text).__name__}")


def _check_encoding(encoding: Optional[str]) -> Optional[str]:
    """ValueError, with orna-cli's message, unless encoding is None or names
    one of the encodings orna-cli --encoding takes; TypeError for what is not
    a name."""
    if encoding is None:
        return None
    if not isinstance(encoding, str):
        raise TypeError(f"encoding must be str or None, not {type(encoding).__name__}")
    _orna.check_encoding(encoding)
    return encoding


def _read_list_files(folder: str) -> Dict[str, bytes]:
    """The bytes of each of the seven lists of the folder that is there (a
    missing one stops the runs that need it, as in orna-cli); a list that is
    there but cannot be read is a :class:`ListError`."""
    files = {}
    for name in _LIST_NAMES:
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            continue
        try:
            with open(path, "rb") as f:
                files[name] = f.read()
        except OSError as e:
            raise ListError(
                f"Ошибка анализатора: не удалось прочитать файл со списком {path} "
                f"({e.strerror}). Анализ не может быть выполнен надлежащим образом."
            ) from e
    return files


def _topic_bytes(topic: Optional[str]) -> Optional[bytes]:
    if topic is None:
        return None
    if not isinstance(topic, str):
        raise TypeError(f"topic must be str, not {type(topic).__name__}")
    return topic.encode("utf-8", "surrogateescape")


class Analyser:
    """An analyser with its own run state and protocol, shared by its runs as
    in the program (a run that stops early shows the figures of the run
    before). It runs one text at a time; a second thread calling it waits.
    Separate analysers are independent: use one per thread to run texts in
    parallel; the GIL is released while a run works.

    ``lists``: the folder of the seven ``.qlv`` word lists, default
    :func:`default_lists_dir`; a relative folder is taken from the working
    directory at each run. The analyser keeps the lists it read and reads a
    list again only when its file changed (inode, size, modification time),
    with the same results as reading them at every run. The lists are checked here (:func:`check_lists`):
    :class:`FileNotFoundError` or :class:`ListError` when they would stop
    every run. ``quiet``: quiet runs, as in the folder batch run
    (no result dialogs), as ``orna-cli --quiet``.

    An analyser pickles (for :mod:`pickle`, Dask, :mod:`multiprocessing`):
    the copy carries the lists as they are at that moment, with their folder
    to name them, and reopens them in the other process, which needs no lists
    of its own (``bag.map(orna.Analyser().analyse_file)`` runs on workers that
    have none). The copy starts with a fresh run state.
    """

    def __init__(self, lists: Optional[PathLike] = None, *, quiet: bool = False) -> None:
        lists_dir = check_lists(lists)
        self._lists = os.fsdecode(os.fspath(lists_dir))
        self._core = _orna.Analyser(_path_bytes(lists_dir), bool(quiet))
        # The lists' bytes of an analyser reopened from a pickle; None: the folder's.
        self._list_bytes: Optional[Dict[str, bytes]] = None

    def __reduce__(self) -> Any:
        files = self._list_bytes if self._list_bytes is not None else _read_list_files(self._lists)
        return _reopened_analyser, (self._lists, self.quiet, files)

    @property
    def lists(self) -> str:
        """The folder of the word lists."""
        return self._lists

    @property
    def quiet(self) -> bool:
        return self._core.quiet

    def analyse(
        self,
        text: TextLike,
        topic: str,
        *,
        encoding: Optional[str] = None,
        explain: bool = False,
        explain_window: int = 1000,
    ) -> Result:
        """Analyses a text with a topic line, as ``orna-cli --topic TOPIC -``
        analyses it on standard input (``file`` is ``"-"``). ``text``: ``str``,
        or ``bytes`` read as a file's (a document's bytes too). Raises
        :class:`OSError` for bytes that hold a NUL byte, exceed 128 MiB or are a
        document that cannot be read, :class:`ValueError` for an unknown
        ``encoding``, :class:`ListError` for an unreadable word list.
        ``explain=True`` fills ``marks``, ``mark_counts`` and ``profile`` of the
        result (see :class:`Result`), as ``orna-cli --json --explain``;
        ``explain_window`` is the profile's window in words (10 or more), as
        ``--explain-window``."""
        if topic is None:
            raise TypeError("topic must be str: a text given directly has no file name to make it of")
        return Result._of_run(
            self._core.run(
                _text_bytes(text),
                b"-",
                _topic_bytes(topic),
                False,
                False,
                _check_encoding(encoding),
                None,
                _explain_window(explain, explain_window),
                annotated=True,
            )
        )

    def analyse_file(
        self,
        path: PathLike,
        topic: Optional[str] = None,
        *,
        encoding: Optional[str] = None,
        explain: bool = False,
        explain_window: int = 1000,
    ) -> Result:
        """Analyses a text file or document, as ``orna-cli FILE`` does. Without
        ``topic`` the topic line is made from the file's name as the folder
        batch run makes it (a document's extension counting as ``.txt``).
        ``encoding`` reads plain text in that encoding (as ``orna-cli
        --encoding``: ``"koi8-r"``, ``"cp866"``, ...) instead of finding it.
        Raises :class:`OSError` (:class:`FileNotFoundError` when it is missing)
        when the file cannot be read, is binary, exceeds 128 MiB or is a
        document that cannot be read, :class:`ValueError` for an unknown
        ``encoding``, :class:`ListError` for an unreadable word list.
        ``explain`` and ``explain_window``: as in :meth:`analyse`."""
        return Result._of_run(
            self._core.run_file(
                _path_bytes(path),
                _topic_bytes(topic),
                False,
                _check_encoding(encoding),
                _explain_window(explain, explain_window),
                annotated=True,
            )
        )


def _reopened_analyser(lists: str, quiet: bool, files: Dict[str, bytes]) -> Analyser:
    """An analyser unpickled: the lists it carried, named by their folder."""
    analyser = Analyser.__new__(Analyser)
    analyser._lists = lists
    analyser._core = _orna.Analyser(os.fsencode(lists), bool(quiet))
    analyser._core.set_list_bytes(files)
    analyser._list_bytes = files
    return analyser


def _explain_window(explain: bool, window: int) -> int:
    """The core's explain_window: 0 for no explanation."""
    if not explain:
        return 0
    if isinstance(window, bool) or not isinstance(window, int):
        raise TypeError(f"explain_window must be int, not {type(window).__name__}")
    if not 10 <= window <= 1000000:
        raise ValueError(f"explain_window: нужно число слов от 10 до 1000000, а не «{window}»")
    return window


def analyse(
    text: TextLike,
    topic: str,
    *,
    lists: Optional[PathLike] = None,
    quiet: bool = False,
    encoding: Optional[str] = None,
    explain: bool = False,
    explain_window: int = 1000,
) -> Result:
    """Analyses a text with a fresh :class:`Analyser`; see :meth:`Analyser.analyse`
    (``explain=True``: which words decided, in ``marks``, ``mark_counts`` and ``profile``)."""
    return Analyser(lists, quiet=quiet).analyse(
        text, topic, encoding=encoding, explain=explain, explain_window=explain_window
    )


def analyse_file(
    path: PathLike,
    topic: Optional[str] = None,
    *,
    lists: Optional[PathLike] = None,
    quiet: bool = False,
    encoding: Optional[str] = None,
    explain: bool = False,
    explain_window: int = 1000,
) -> Result:
    """Analyses a text file or document with a fresh :class:`Analyser`; see :meth:`Analyser.analyse_file`
    (``explain=True``: which words decided, in ``marks``, ``mark_counts`` and ``profile``)."""
    return Analyser(lists, quiet=quiet).analyse_file(
        path, topic, encoding=encoding, explain=explain, explain_window=explain_window
    )


#: What ``progress=`` takes: True for a bar on standard error, a callable
#: ``progress(done, total)``, or False / None for nothing.
Progress = Union[bool, None, Callable[[int, int], Any]]


class _ProgressReport:
    """Tells how far a run over many texts got: a tqdm bar on standard error
    (Debian's python3-tqdm) when it is there, else a plain counter there, or
    the caller's callable ``progress(done, total)``; on the caller's thread."""

    # The plain counter writes at most this often, and at the end.
    COUNTER_SECONDS = 0.5

    def __init__(self, progress: Progress, total: int) -> None:
        if progress is not None and not isinstance(progress, bool) and not callable(progress):
            raise TypeError(f"progress must be a bool or a callable, not {type(progress).__name__}")
        self.total = total
        self.done = 0
        self.callback = progress if callable(progress) else None
        self.bar: Any = None
        self.counter = False
        self.written = 0.0
        if progress is True:
            try:
                from tqdm import tqdm
            except ImportError:
                self.counter = True
            else:
                self.bar = tqdm(total=total, unit=" текст", desc="анализ", file=sys.stderr, dynamic_ncols=True)
        if self.callback:
            self.callback(0, total)

    def advance(self, n: int) -> None:
        if n <= 0:
            return
        self.done += n
        if self.callback:
            self.callback(self.done, self.total)
        elif self.bar is not None:
            self.bar.update(n)
        elif self.counter:
            now = time.monotonic()
            if now - self.written >= self.COUNTER_SECONDS or self.done >= self.total:
                self.written = now
                percent = 100 * self.done // self.total if self.total else 100
                sys.stderr.write(f"\rанализ: {self.done} из {self.total} ({percent} %)")
                sys.stderr.flush()

    def close(self) -> None:
        if self.bar is not None:
            self.bar.close()
        elif self.counter and self.written:
            sys.stderr.write("\n")
            sys.stderr.flush()


def _text_payload(index: Any, text: Any) -> bytes:
    if isinstance(text, str):
        return text.encode("utf-8", "surrogateescape")
    if isinstance(text, (bytes, bytearray, memoryview)):
        return bytes(text)
    raise TypeError(f"texts[{index!r}] must be str or bytes, not {type(text).__name__}")


def _topic_payload(index: Any, topic: Any) -> bytes:
    if not isinstance(topic, str):
        raise TypeError(f"topics[{index!r}] must be str, not {type(topic).__name__}")
    return topic.encode("utf-8", "surrogateescape")


#: How many texts analyse_texts gives the analyser in one call: the GIL stays
#: released for a call, and the progress moves between them.
_TEXTS_PER_CALL = 256


def analyse_texts(
    texts: Iterable[TextLike],
    topics: Union[None, str, Iterable[str]] = None,
    *,
    lists: Optional[PathLike] = None,
    quiet: bool = False,
    encoding: Optional[str] = None,
    details: bool = False,
    errors: str = "raise",
    progress: Progress = None,
) -> Any:
    """Analyses texts already in memory (a list of ``str`` or ``bytes``, a
    column of a pandas frame) one after another on one analyser, into a
    pandas frame of one row per text with the columns of :mod:`orna.dask`
    (:data:`orna.dask.DTYPES`): a figure a run did not compute is missing,
    an empty-topic stop has its warning in ``stopped``, ``file`` is ``"-"``.
    The frame's index is that of ``texts`` when it is a pandas Series (so it
    joins back onto its frame), else 0, 1, ...

    - ``topics``: the topic line of each text (a list or Series as long as
      ``texts``), one for every text (a ``str``), or None for a topic line of
      one space, the program's analysis without a topic.
    - Each text is read as :meth:`Analyser.analyse` reads it (``bytes`` as a
      file's bytes, a document's too; ``encoding=`` as there).
    - ``errors``: ``"raise"`` raises the :class:`FileReadError` of the first
      text that cannot be read (a NUL byte, more than 128 MiB, a document that
      cannot be read) with the rows before it as its attribute ``rows``;
      ``"keep"`` gives it a row with its message in a column ``error``.
    - ``details``: add the columns ``dialogs`` and ``protocol``.
    - ``progress``: True for a bar on standard error (tqdm, or a plain counter
      without it), or a callable ``progress(done, total)``.

    ``analyse_texts(texts, topics)`` gives, row for row, what
    :meth:`Analyser.analyse` gives for each text with its topic line.
    """
    from .dask import pd  # with its hint where pandas is missing

    if errors not in ("raise", "keep"):
        raise ValueError('errors must be "raise" or "keep"')
    _check_encoding(encoding)
    index = texts.index if isinstance(texts, pd.Series) else None
    texts = list(texts)
    analyser = Analyser(lists, quiet=quiet)
    report = _ProgressReport(progress, len(texts))
    try:
        return _texts_frame(analyser._core, texts, topics, index, encoding, details, errors == "keep", report)
    finally:
        report.close()


def _texts_frame(
    core: Any,
    texts: List[Any],
    topics: Union[None, str, Iterable[str]],
    index: Any,
    encoding: Optional[str],
    details: bool,
    keep_errors: bool,
    report: Optional[_ProgressReport],
) -> Any:
    """analyse_texts on the core analyser given (the caller's, or a Dask
    worker's): the frame, indexed by index (None: 0, 1, ...), or the error of
    the first text that could not be read, with the rows before it."""
    import socket

    from .dask import _columns, _columns_frame, _concat, _frame, _name_host

    n = len(texts)
    if topics is None or isinstance(topics, str):
        one = _topic_payload(0, " " if topics is None else topics)
        topic_list = [one] * n
    else:
        given = list(topics)
        if len(given) != n:
            raise ValueError(f"topics: {len(given)} topic lines for {n} texts")
        topic_list = [_topic_payload(i, t) for i, t in enumerate(given)]
    items = [(b"-", _text_payload(i if index is None else index[i], t), topic_list[i]) for i, t in enumerate(texts)]
    columns = _columns(details, keep_errors)

    def indexed(frame: Any) -> Any:
        if keep_errors:
            _name_host(frame, socket.gethostname())
        if index is not None:
            frame.index = index[: len(frame)]
        return frame

    frames = []
    for start in range(0, n, _TEXTS_PER_CALL):
        chunk = items[start : start + _TEXTS_PER_CALL]
        data, error, _ = core.run_partition(chunk, None, encoding, details, keep_errors)
        frame = _columns_frame(data, columns, start)
        frames.append(frame)
        if report is not None:
            report.advance(len(frame))
        if error is not None:
            error.rows = indexed(_concat(frames, columns))
            raise error
    return indexed(_concat(frames, columns) if frames else _frame([], columns))
