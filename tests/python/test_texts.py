"""orna.analyse_texts: texts in memory into the frame of orna.dask, the same
runs as Analyser.analyse gives them; and the progress it reports."""

import math
import pathlib
import sys

import pytest

pd = pytest.importorskip("pandas")
import orna  # noqa: E402
import orna.dask  # noqa: E402

from conftest import FREE_WORDS, MIXED_WORDS  # noqa: E402


def same_run(row, result):
    """A frame's row says what the Result says: None is NaN there."""
    assert row["verdict"] if not pd.isna(row["verdict"]) else None == result.verdict
    assert (row["topic"], row["decided_at"], row["stopped"]) == (result.topic, result.decided_at, result.stopped)
    for metric, value in result.metrics.to_dict().items():
        assert math.isnan(row[metric]) if value is None else row[metric] == value, metric
    assert (row["format"], row["encoding"], row["replaced"]) == (result.format, result.encoding, result.replaced)
    assert row["protocol"] == list(result.protocol)
    assert row["dialogs"] == [d.to_dict() for d in result.dialogs]


def test_texts_equal_their_files_one_by_one(lists, texts):
    # One analyser for both, in the same order: a short text after a long one
    # is missing its figures in both, and the empty topic line's stop reads the same.
    names = ["mixed.txt", "short.txt", "cp1251.txt", "free.txt", "Отчёт_за_2023-й год.txt", "free.txt"]
    topics = ["мир", "мир", " ", "", "отчёт", "мирок"]
    data = [pathlib.Path(texts[n]).read_bytes() for n in names]
    frame = orna.analyse_texts(data, topics, lists=lists, details=True)
    assert list(frame.columns) == orna.dask._columns(True, False)
    assert frame.dtypes.to_dict() == {c: orna.dask.DTYPES[c] for c in frame.columns}
    analyser = orna.Analyser(lists)
    for i, (name, topic) in enumerate(zip(names, topics)):
        same_run(frame.loc[i], analyser.analyse_file(texts[name], topic))
    assert frame["file"].tolist() == ["-"] * len(names)
    # str and bytes of the same text, one topic for all, none (one space).
    assert orna.analyse_texts([FREE_WORDS, FREE_WORDS.encode("cp1251")], "мир", lists=lists)["verdict"].tolist() == [
        "free",
        "free",
    ]
    assert orna.analyse_texts([MIXED_WORDS], lists=lists)["topic"].tolist() == [" "]


def test_a_column_of_a_frame_keeps_its_index(lists):
    df = pd.DataFrame({"text": [FREE_WORDS, "коротко", MIXED_WORDS], "title": ["а", "б", "в"]}, index=[10, 20, 30])
    frame = orna.analyse_texts(df["text"], df["title"], lists=lists)
    assert frame.index.tolist() == [10, 20, 30]
    joined = df.join(frame[["verdict", "avg_word_length"]])
    assert joined.loc[10, "verdict"] == "free" and pd.isna(joined.loc[20, "avg_word_length"])
    empty = orna.analyse_texts([], lists=lists)
    assert empty.empty and list(empty.columns) == orna.dask._columns(False, False)


def test_a_text_that_cannot_be_read_raises_or_is_kept(lists):
    given = [FREE_WORDS, b"a\0b", MIXED_WORDS]
    with pytest.raises(OSError, match="нулевые байты") as caught:
        orna.analyse_texts(given, lists=lists)
    assert caught.value.rows["verdict"].tolist() == ["free"]
    kept = orna.analyse_texts(given, lists=lists, errors="keep")
    assert kept["error"].isna().tolist() == [True, False, True]
    assert kept.loc[1, "error"] == "файл не похож на текст (в нём есть нулевые байты): -"


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda lists: orna.analyse_texts([FREE_WORDS, 5], lists=lists), TypeError),
        (lambda lists: orna.analyse_texts([FREE_WORDS], [None], lists=lists), TypeError),
        (lambda lists: orna.analyse_texts([FREE_WORDS, FREE_WORDS], ["a"], lists=lists), ValueError),
        (lambda lists: orna.analyse_texts([FREE_WORDS], lists=lists, errors="skip"), ValueError),
        (lambda lists: orna.analyse_texts([FREE_WORDS], lists=lists, progress="yes"), TypeError),
    ],
)
def test_wrong_arguments_are_refused(lists, call, error):
    with pytest.raises(error):
        call(lists)


def test_progress_goes_to_a_callback(lists, monkeypatch):
    monkeypatch.setattr(orna, "_TEXTS_PER_CALL", 2)
    seen = []
    orna.analyse_texts([FREE_WORDS] * 5, lists=lists, progress=lambda done, total: seen.append((done, total)))
    assert seen == [(0, 5), (2, 5), (4, 5), (5, 5)]


@pytest.mark.parametrize("tqdm", [True, False])
def test_progress_on_standard_error(lists, monkeypatch, capsys, tqdm):
    if tqdm:
        pytest.importorskip("tqdm")
    else:
        monkeypatch.setitem(sys.modules, "tqdm", None)  # import tqdm fails
    orna.analyse_texts([FREE_WORDS] * 3, lists=lists, progress=True)
    err = capsys.readouterr().err
    assert ("3/3" in err) if tqdm else err.endswith("\rанализ: 3 из 3 (100 %)\n")
