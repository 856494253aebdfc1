# The compiled core of the package orna; use orna itself.
from typing import Any, Callable, Dict, List, Optional, Tuple

__version__: str
MAX_TEXT_BYTES: int
LIST_NAMES: Tuple[str, ...]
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

class ListError(Exception):
    result: Dict[str, Any]

class Analyser:
    def __init__(self, lists_dir: bytes, quiet: bool) -> None: ...
    @property
    def lists_dir(self) -> str: ...
    @property
    def quiet(self) -> bool: ...
    def run(
        self,
        data: bytes,
        file: bytes,
        topic: Optional[bytes],
        carried_as_none: bool,
        decoded: bool,
        encoding: Optional[str] = ...,
        source: Optional[Tuple[str, Optional[str], int]] = ...,
        explain_window: int = ...,
        annotated: bool = ...,
    ) -> Any: ...
    def run_partition(
        self,
        items: List[Tuple[Any, ...]],
        topic: Optional[bytes],
        encoding: Optional[str],
        details: bool,
        keep_errors: bool,
    ) -> Tuple[Dict[str, Any], Optional[BaseException], int]: ...
    def set_list_bytes(self, lists: Dict[str, bytes]) -> None: ...
    def run_file(
        self,
        path: bytes,
        topic: Optional[bytes],
        carried_as_none: bool,
        encoding: Optional[str] = ...,
        explain_window: int = ...,
        annotated: bool = ...,
    ) -> Any: ...

def check_encoding(name: str) -> None: ...
def set_file_error(factory: Callable[[int, str, str], OSError]) -> None: ...
def read_failure(path: bytes, errno: int) -> OSError: ...
def check_lists(folder: bytes) -> None: ...
def has_document_extension(name: bytes) -> bool: ...
def list_batch_folder(folder: bytes, documents: bool = ...) -> Optional[List[bytes]]: ...
def load_text(path: bytes, encoding: Optional[str] = ...) -> Tuple[bytes, str, Optional[str], int]: ...
