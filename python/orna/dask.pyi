# Type stubs of orna.dask; the docstrings are in dask.py.
from typing import Any, Dict, Iterable, List, Optional, Union

import pandas as pd
from dask.bag.core import Bag
from dask.dataframe.core import DataFrame, Series

from . import PathLike, Progress

COLUMNS: List[str]
METRIC_COLUMNS: List[str]
SOURCE_COLUMNS: List[str]
DETAIL_COLUMNS: List[str]
VERDICTS: List[str]
DTYPES: Dict[str, Any]

class VersionMismatchError(RuntimeError):
    worker: str
    version: Optional[str]
    def __init__(self, message: str, worker: str, version: Optional[str]) -> None: ...

def read_paths(
    paths: Union[PathLike, Iterable[PathLike]],
    *,
    lists: Optional[PathLike] = ...,
    topic: Optional[str] = ...,
    quiet: bool = ...,
    details: bool = ...,
    errors: Optional[str] = ...,
    files_per_partition: Optional[int] = ...,
    encoding: Optional[str] = ...,
    documents: bool = ...,
) -> DataFrame: ...
def expand_paths(paths: Union[PathLike, Iterable[PathLike]], *, documents: bool = ...) -> List[bytes]: ...
def analyse_paths(
    paths: Union[PathLike, Iterable[PathLike]],
    *,
    client: Any = ...,
    lists: Optional[PathLike] = ...,
    topic: Optional[str] = ...,
    quiet: bool = ...,
    ship: bool = ...,
    details: bool = ...,
    errors: Optional[str] = ...,
    files_per_partition: Optional[int] = ...,
    encoding: Optional[str] = ...,
    documents: bool = ...,
    progress: Progress = ...,
) -> pd.DataFrame: ...
def analyse_texts(
    texts: Union[Series, Bag],
    topics: Union[None, str, Series] = ...,
    *,
    lists: Optional[PathLike] = ...,
    quiet: bool = ...,
    encoding: Optional[str] = ...,
    details: bool = ...,
    errors: str = ...,
) -> DataFrame: ...
