# Type stubs of the package orna; the docstrings are in __init__.py.
import os
from typing import Any, Dict, List, Optional, Tuple, Union

from ._orna import ListError as ListError

PathLike = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
TextLike = Union[str, bytes, bytearray, memoryview]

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

class Metrics:
    """The run's figures; see orna.Metrics."""
    symbols: int
    service_symbols: int
    words: int
    avg_word_length: float
    low_share: float
    high_share: float
    share_difference: float
    share_ratio: float
    def __init__(self, symbols: int, service_symbols: int, words: int, avg_word_length: float, low_share: float,
                 high_share: float, share_difference: float, share_ratio: float) -> None: ...
    def to_dict(self) -> Dict[str, Any]: ...

class Dialog:
    """A dialog the run showed."""
    caption: str
    text: str
    def __init__(self, caption: str, text: str) -> None: ...
    def to_dict(self) -> Dict[str, str]: ...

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
    format: Optional[str]
    encoding: Optional[str]
    replaced: Optional[int]
    # With explain=True: the marked words, the weak and strong counts and the profile.
    marks: Optional[List[Dict[str, Any]]]
    mark_counts: Optional[Dict[str, int]]
    profile: Optional[List[Dict[str, Any]]]
    def __init__(self, file: str, topic: str, verdict: Optional[str], decided_at: Optional[str],
                 stopped: Optional[str], metrics: Metrics, dialogs: Tuple[Dialog, ...],
                 protocol: Tuple[str, ...], format: Optional[str] = ..., encoding: Optional[str] = ...,
                 replaced: Optional[int] = ..., marks: Optional[List[Dict[str, Any]]] = ...,
                 mark_counts: Optional[Dict[str, int]] = ...,
                 profile: Optional[List[Dict[str, Any]]] = ...) -> None: ...
    @classmethod
    def from_dict(cls, d: Dict[str, Any]) -> Result: ...
    def to_dict(self) -> Dict[str, Any]: ...

class Analyser:
    """An analyser with its own run state and protocol."""
    def __init__(self, lists: Optional[PathLike] = ..., *, quiet: bool = ...) -> None: ...
    @property
    def lists(self) -> str: ...
    @property
    def quiet(self) -> bool: ...
    def analyse(self, text: TextLike, topic: str, *, encoding: Optional[str] = ..., explain: bool = ...,
                explain_window: int = ...) -> Result: ...
    def analyse_file(self, path: PathLike, topic: Optional[str] = ..., *, encoding: Optional[str] = ...,
                     explain: bool = ..., explain_window: int = ...) -> Result: ...

def default_lists_dir() -> str: ...
def check_lists(lists: Optional[PathLike] = ...) -> str: ...
def analyse(text: TextLike, topic: str, *, lists: Optional[PathLike] = ..., quiet: bool = ...,
            encoding: Optional[str] = ..., explain: bool = ..., explain_window: int = ...) -> Result: ...
def analyse_file(path: PathLike, topic: Optional[str] = ..., *, lists: Optional[PathLike] = ...,
                 quiet: bool = ..., encoding: Optional[str] = ..., explain: bool = ...,
                 explain_window: int = ...) -> Result: ...
