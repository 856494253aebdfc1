# Type stubs of the package orna; the docstrings are in __init__.py.
import os
from dataclasses import dataclass
from typing import Any, Callable, Dict, Iterable, List, Optional, Tuple, Union

import pandas as pd

from ._orna import ListError as ListError

PathLike = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
TextLike = Union[str, bytes, bytearray, memoryview]
Progress = Union[bool, None, Callable[[int, int], Any]]

__version__: str
MAX_TEXT_BYTES: int
MIN_TEXT_BYTES: int
MIN_WORDS: int
MIN_AVG_WORD_LENGTH: float
FORMAL_AVG_WORD_LENGTH: float
MIN_GROUP_SHARE: float
NEUTRAL_SHARE_DIFFERENCE: float
FORMAL_SHARE_DIFFERENCE: float
FREE_HIGH_SHARE: float
FREE_SHARE_RATIO: float
FREE_VOTES_NEEDED: int
DECIDING_STEPS: Tuple[str, ...]
CARRIED_METRICS: Tuple[str, ...]

class FileReadError(OSError):
    """A file that could not be read, with orna-cli's message, errno and filename."""

    message: str
    def __init__(self, code: int, message: str, filename: str) -> None: ...

class MissingFileError(FileReadError, FileNotFoundError): ...
class FileAccessError(FileReadError, PermissionError): ...
class FolderGivenError(FileReadError, IsADirectoryError): ...

@dataclass(frozen=True)
class Metrics:
    """The run's figures; see orna.Metrics. None: not computed by the run."""

    symbols: int
    service_symbols: int
    words: int
    avg_word_length: Optional[float]
    low_share: Optional[float]
    high_share: Optional[float]
    share_difference: Optional[float]
    share_ratio: Optional[float]
    def to_dict(self) -> Dict[str, Any]: ...

@dataclass(frozen=True)
class Dialog:
    """A dialog the run showed."""

    caption: str
    text: str
    def to_dict(self) -> Dict[str, str]: ...

@dataclass(frozen=True, repr=False)
class Result:
    """One run, with the fields of one orna-cli --json object."""

    file: str
    topic: str
    verdict: Optional[str]
    decided_at: Optional[str]
    stopped: Optional[str]
    metrics: Metrics
    dialogs: Tuple[Dialog, ...]
    protocol: Tuple[str, ...]
    format: Optional[str] = ...
    encoding: Optional[str] = ...
    replaced: Optional[int] = ...
    # With explain=True: the marked words, the weak and strong counts and the profile.
    marks: Optional[List[Dict[str, Any]]] = ...
    mark_counts: Optional[Dict[str, int]] = ...
    profile: Optional[List[Dict[str, Any]]] = ...
    # The figures the run did not compute, with the values orna-cli shows for them.
    carried: Dict[str, float] = ...
    # Why the text does not look like Russian prose; empty for most texts.
    warnings: Tuple[str, ...] = ...
    @classmethod
    def from_dict(cls, d: Dict[str, Any], carried: Iterable[str] = ...) -> Result: ...
    def to_dict(self) -> Dict[str, Any]: ...

class Analyser:
    """An analyser with its own run state and protocol."""

    def __init__(self, lists: Optional[PathLike] = ..., *, quiet: bool = ...) -> None: ...
    def __reduce__(self) -> Any: ...
    @property
    def lists(self) -> str: ...
    @property
    def quiet(self) -> bool: ...
    def analyse(
        self,
        text: TextLike,
        topic: str,
        *,
        encoding: Optional[str] = ...,
        explain: bool = ...,
        explain_window: int = ...,
    ) -> Result: ...
    def analyse_file(
        self,
        path: PathLike,
        topic: Optional[str] = ...,
        *,
        encoding: Optional[str] = ...,
        explain: bool = ...,
        explain_window: int = ...,
    ) -> Result: ...

def default_lists_dir() -> str: ...
def check_lists(lists: Optional[PathLike] = ...) -> str: ...
def analyse(
    text: TextLike,
    topic: str,
    *,
    lists: Optional[PathLike] = ...,
    quiet: bool = ...,
    encoding: Optional[str] = ...,
    explain: bool = ...,
    explain_window: int = ...,
) -> Result: ...
def analyse_file(
    path: PathLike,
    topic: Optional[str] = ...,
    *,
    lists: Optional[PathLike] = ...,
    quiet: bool = ...,
    encoding: Optional[str] = ...,
    explain: bool = ...,
    explain_window: int = ...,
) -> Result: ...
def analyse_texts(
    texts: Iterable[TextLike],
    topics: Union[None, str, Iterable[str]] = ...,
    *,
    lists: Optional[PathLike] = ...,
    quiet: bool = ...,
    encoding: Optional[str] = ...,
    details: bool = ...,
    errors: str = ...,
    progress: Progress = ...,
) -> pd.DataFrame: ...
