# Type stubs of orna.dask; the docstrings are in dask.py.
from typing import Any, Iterable, List, Optional

import pandas as pd

from . import PathLike

COLUMNS: List[str]
METRIC_COLUMNS: List[str]
SOURCE_COLUMNS: List[str]
DETAIL_COLUMNS: List[str]

def analyse_paths(paths: Iterable[PathLike], *, client: Any = ..., lists: Optional[PathLike] = ...,
                  topic: Optional[str] = ..., quiet: bool = ..., ship: bool = ..., details: bool = ...,
                  errors: str = ..., files_per_partition: Optional[int] = ...,
                  encoding: Optional[str] = ...) -> pd.DataFrame: ...
