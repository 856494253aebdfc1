# Type stubs of orna.dask; the docstrings are in dask.py.
from typing import Any, Dict, Iterable, List, Optional, Union

import pandas as pd

from . import PathLike

COLUMNS: List[str]
METRIC_COLUMNS: List[str]
SOURCE_COLUMNS: List[str]
DETAIL_COLUMNS: List[str]
VERDICTS: List[str]
DTYPES: Dict[str, Any]

def read_paths(paths: Union[PathLike, Iterable[PathLike]], *, lists: Optional[PathLike] = ...,
               topic: Optional[str] = ..., quiet: bool = ..., details: bool = ..., errors: str = ...,
               files_per_partition: Optional[int] = ..., encoding: Optional[str] = ..., documents: bool = ...) -> Any: ...
def expand_paths(paths: Union[PathLike, Iterable[PathLike]], *, documents: bool = ...) -> List[bytes]: ...

def analyse_paths(paths: Union[PathLike, Iterable[PathLike]], *, client: Any = ..., lists: Optional[PathLike] = ...,
                  topic: Optional[str] = ..., quiet: bool = ..., ship: bool = ..., details: bool = ...,
                  errors: str = ..., files_per_partition: Optional[int] = ...,
                  encoding: Optional[str] = ..., documents: bool = ...) -> pd.DataFrame: ...
