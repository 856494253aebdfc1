"""The module orna against orna-cli --json: the same runs give the same objects."""

import ast
import errno
import os
import pathlib
import pickle
import threading
import time

import pytest

import orna

from conftest import FREE_WORDS


@pytest.mark.parametrize("name", ["free.txt", "Отчёт_за_2023-й год.txt", "cp1251.txt", "short.txt", "mixed.txt"])
@pytest.mark.parametrize("quiet", [False, True])
def test_file_equals_orna_cli(cli, lists, texts, name, quiet):
    args = ["--lists", lists] + (["--quiet"] if quiet else [])
    [expected] = cli(*args, texts[name])
    result = orna.analyse_file(texts[name], lists=lists, quiet=quiet)
    assert result.to_dict() == expected
    assert orna.Result.from_dict(expected, result.carried) == result


def test_results_read_as_attributes(lists, texts):
    r = orna.analyse_file(texts["Отчёт_за_2023-й год.txt"], lists=lists)
    assert (r.topic, r.verdict, r.decided_at, r.stopped) == ("  отчёт за 2023й год", "free", "4.3", None)
    assert (r.metrics.symbols, r.metrics.service_symbols, r.metrics.words) == (6000, 1000, 1000)
    assert (r.metrics.avg_word_length, r.metrics.high_share, r.metrics.share_ratio) == (5.0, 75.0, 750.0)
    assert r.dialogs[0].caption == "Результат"
    assert r.protocol[0] == "  Исследование запущено"

    short = orna.analyse_file(texts["short.txt"], lists=lists)
    assert short.verdict is None
    assert short.stopped == "  Текст для анализа слишком короткий. Его длина составляет 9 символов."


def test_one_analyser_shares_its_run_state_as_orna_cli(cli, lists, texts):
    # A run that stops early shows the figures of the run before it.
    order = [texts["mixed.txt"], texts["short.txt"], texts["free.txt"], texts["short.txt"]]
    expected = cli("--lists", lists, *order)
    analyser = orna.Analyser(lists)
    assert [analyser.analyse_file(p).to_dict() for p in order] == expected
    assert expected[1]["metrics"]["avg_word_length"] == expected[0]["metrics"]["avg_word_length"]


@pytest.mark.parametrize(
    "before, name, topic, carried",
    [
        # A short text after a long one on a shared analyser, and on a fresh one.
        ("mixed.txt", "short.txt", None, orna.CARRIED_METRICS),
        (None, "short.txt", None, orna.CARRIED_METRICS),
        # The empty topic line stops before any figure too.
        ("mixed.txt", "free.txt", "", orna.CARRIED_METRICS),
        # A run that decides computes them all.
        ("short.txt", "mixed.txt", None, ()),
    ],
)
def test_figures_a_run_did_not_compute_are_none(cli, lists, texts, before, name, topic, carried):
    analyser = orna.Analyser(lists)
    previous = analyser.analyse_file(texts[before]) if before else None
    r = analyser.analyse_file(texts[name], topic)
    assert tuple(r.carried) == carried
    for metric in orna.CARRIED_METRICS:
        value = getattr(r.metrics, metric)
        assert (value is None) == (metric in carried)
        if metric in carried:
            # What orna-cli shows there: the run before's figure, 0 on a fresh analyser.
            shown = getattr(previous.metrics, metric) if previous else 0.0
            assert r.carried[metric] == shown and r.to_dict()["metrics"][metric] == shown
    if topic is None:  # orna-cli's --topic would stop the run before it too
        expected = cli("--lists", lists, *([texts[before]] if before else []), texts[name])[-1]
        assert r.to_dict() == expected
    expected = r.to_dict()
    assert orna.Result.from_dict(expected, r.carried) == r


def test_the_empty_topic_stop_has_its_warning_and_to_dict_gives_null(cli, lists, texts):
    r = orna.analyse_file(texts["free.txt"], "", lists=lists)
    assert r.stopped == r.dialogs[-1].text and r.stopped.startswith("Предупреждение анализатора: вы не ввели название")
    assert r.to_dict() == cli("--lists", lists, "--topic", "", texts["free.txt"])[0]
    assert r.to_dict()["stopped"] is None and orna.Result.from_dict(r.to_dict(), r.carried) == r


def test_a_result_shows_a_short_repr(lists, texts):
    r = orna.analyse_file(texts["mixed.txt"], lists=lists, explain=True)
    shown = repr(r)
    assert len(shown) < 300 and f"verdict={r.verdict!r}" in shown and f"decided_at={r.decided_at!r}" in shown
    assert "protocol" not in shown and "marks" not in shown
    short = repr(orna.analyse_file(texts["free.txt"], "", lists=lists))
    assert "stopped='Предупреждение" in short and "avg_word_length=None" in short and len(short) < 300


def test_exported_thresholds_are_the_ones_the_runs_apply(lists, texts):
    # The first criterion's line and the deciding step of every run agree
    # with the constants the module exports from the engine.
    formal_line = "  Шаг 4.1 - выполнен. Средняя длина слова в исследуемом тексте характерна для формальных стилей"
    free_line = "  Шаг 4.1 - выполнен. Средняя длина слова в исследуемом тексте характерна для свободных стилей"
    for name in ["free.txt", "Отчёт_за_2023-й год.txt", "cp1251.txt", "mixed.txt"]:
        r = orna.analyse_file(texts[name], lists=lists)
        assert r.decided_at in orna.DECIDING_STEPS
        first = formal_line if r.metrics.avg_word_length > orna.FORMAL_AVG_WORD_LENGTH else free_line
        assert first in r.protocol
    short = orna.analyse("а" * (orna.MIN_TEXT_BYTES - 1), " ", lists=lists)
    assert short.stopped.endswith(f" {orna.MIN_TEXT_BYTES - 1} символов.")
    assert orna.analyse("а" * orna.MIN_TEXT_BYTES, " ", lists=lists).stopped != short.stopped
    assert set(orna.CARRIED_METRICS) < set(orna.Metrics.__dataclass_fields__)


@pytest.mark.parametrize(
    "text",
    [
        FREE_WORDS,
        FREE_WORDS.encode("utf-8"),
        FREE_WORDS.encode("cp1251"),
        bytearray(FREE_WORDS.replace(" ", "\n").encode("cp1251")),
    ],
)
def test_text_equals_orna_cli_on_standard_input(cli, lists, text):
    data = text.encode("utf-8") if isinstance(text, str) else bytes(text)
    [expected] = cli("--lists", lists, "--topic", "Мирок", "-", stdin=data)
    assert orna.analyse(text, "Мирок", lists=lists).to_dict() == expected


def test_a_text_that_is_no_russian_prose_has_warnings_as_orna_cli(cli, lists):
    english = "The quick brown fox jumps over the lazy dog again. " * 120
    [expected] = cli("--lists", lists, "--topic", "тема", "-", stdin=english.encode("utf-8"))
    result = orna.analyse(english, "тема", lists=lists)
    assert result.warnings == ("Текст не похож на русскую прозу: лишь 0 % его букв — кириллица.",)
    assert result.to_dict() == expected
    assert orna.analyse(FREE_WORDS, "тема", lists=lists).warnings == ()


def test_topic_from_the_file_name_or_given(lists, texts):
    path = texts["Отчёт_за_2023-й год.txt"]
    assert orna.analyse_file(path, lists=lists).topic == "  отчёт за 2023й год"
    assert orna.analyse_file(path, "ТЕМА", lists=lists).topic == "тема"
    assert orna.analyse_file(pathlib.Path(path), lists=lists).file == path


@pytest.mark.parametrize(
    "make, error, code, message",
    [
        (lambda d: d / "missing.txt", FileNotFoundError, errno.ENOENT, "файл не найден: "),
        (lambda d: d, IsADirectoryError, errno.EISDIR, "не удалось прочитать файл "),
        (
            lambda d: (d / "bin.txt").write_bytes(b"a\0b") and d / "bin.txt",
            OSError,
            errno.EINVAL,
            "файл не похож на текст (в нём есть нулевые байты): ",
        ),
        # A name that is not UTF-8 shows in the message as os.fsdecode shows it.
        (
            lambda d: os.path.join(os.fsencode(d), b"\xff missing.txt"),
            FileNotFoundError,
            errno.ENOENT,
            "файл не найден: ",
        ),
        (lambda d: DOCUMENTS / "hostile" / "password.pdf", OSError, errno.ENOTSUP, "не удалось прочитать "),
    ],
)
def test_unreadable_file_raises_oserror_with_errno_and_filename(cli, lists, tmp_path, make, error, code, message):
    path = make(tmp_path)
    with pytest.raises(error) as caught:
        orna.analyse_file(path, lists=lists)
    e = caught.value
    assert str(e).startswith(message + os.fsdecode(path))
    assert (e.errno, e.filename, e.strerror) == (code, os.fsdecode(path), os.strerror(code))
    assert isinstance(e, orna.FileReadError)
    # As a Dask worker sends it to the client.
    again = pickle.loads(pickle.dumps(e))
    assert (type(again), str(again), again.errno, again.filename) == (type(e), str(e), e.errno, e.filename)


def test_text_with_nul_byte_raises_oserror(lists):
    with pytest.raises(OSError, match="нулевые байты") as caught:
        orna.analyse(b"a\0b", "t", lists=lists)
    assert (caught.value.errno, caught.value.filename) == (errno.EINVAL, "-")


@pytest.mark.parametrize(
    "encoding, error, message",
    [
        (5, TypeError, "encoding must be str or None, not int"),
        (b"koi8-r", TypeError, "encoding must be str or None, not bytes"),
        # Names the reader knows for documents' charsets, but not one orna-cli --encoding lists.
        ("latin-1", ValueError, "неизвестная кодировка «latin-1»; известны: windows-1251, utf-8"),
        ("cp1252", ValueError, "неизвестная кодировка «cp1252»"),
        ("ebcdic", ValueError, "неизвестная кодировка «ebcdic»"),
    ],
)
def test_encodings_outside_the_listed_names_are_refused(lists, texts, encoding, error, message):
    for call in (
        lambda: orna.analyse_file(texts["free.txt"], lists=lists, encoding=encoding),
        lambda: orna.analyse(FREE_WORDS, " ", lists=lists, encoding=encoding),
        lambda: orna.analyse_texts([FREE_WORDS], lists=lists, encoding=encoding),
    ):
        with pytest.raises(error) as caught:
            call()
        assert message in str(caught.value)
    assert orna.analyse_file(texts["free.txt"], lists=lists, encoding="ISO-8859-5").encoding == "iso-8859-5"


def test_an_analyser_pickles_with_its_lists(lists, texts, tmp_path, monkeypatch):
    folder = copy_lists(lists, tmp_path / "lists")
    analyser = orna.Analyser(folder, quiet=True)
    expected = analyser.analyse_file(texts["mixed.txt"])
    data = pickle.dumps(analyser)
    # The copy needs no folder of lists where it is unpickled.
    for p in folder.iterdir():
        p.unlink()
    copy = pickle.loads(data)
    assert (copy.lists, copy.quiet) == (str(folder), True)
    assert copy.analyse_file(texts["mixed.txt"]) == expected
    assert pickle.loads(pickle.dumps(copy)).analyse_file(texts["mixed.txt"]) == expected


def copy_lists(lists, to):
    to.mkdir()
    for p in pathlib.Path(lists).glob("*.qlv"):
        (to / p.name).write_bytes(p.read_bytes())
    return to


def test_bad_threshold_met_by_a_run_raises_list_error_with_the_run(cli, lists, tmp_path, texts):
    bad = copy_lists(lists, tmp_path / "badlists")
    analyser = orna.Analyser(bad)
    # Broken after the analyser checked it: the run meets it at step 4.13.
    (bad / "letterssure.qlv").write_bytes(b"\xf5\xee\xe4\r\n2,5\r\n")
    [expected] = cli("--lists", bad, "--topic", " ", texts["mixed.txt"], check=False)
    with pytest.raises(orna.ListError) as caught:
        analyser.analyse_file(texts["mixed.txt"], " ")
    assert str(caught.value) == expected["dialogs"][-1]["text"]
    assert "не является числом: 2,5" in str(caught.value)
    assert caught.value.result == expected


@pytest.mark.parametrize(
    "change",
    [
        # Same size, same inode, later modification time.
        lambda d: (d / "letterslow.qlv").write_bytes((d / "letterslow.qlv").read_bytes()[::-1]),
        # A new file put in place: a new inode.
        lambda d: (
            (d / "new").write_bytes((d / "letterslow.qlv").read_bytes()),
            os.replace(d / "new", d / "lettershigh.qlv"),
        ),
        lambda d: (d / "srv.qlv").unlink(),
    ],
)
def test_a_list_changed_between_runs_is_read_again(cli, lists, tmp_path, texts, change):
    folder = copy_lists(lists, tmp_path / "lists")
    analyser = orna.Analyser(folder)
    before = analyser.analyse_file(texts["mixed.txt"]).to_dict()
    time.sleep(0.01)
    change(folder)
    after = analyser.analyse_file(texts["mixed.txt"]).to_dict()
    assert after == cli("--lists", folder, texts["mixed.txt"])[0] and after != before


@pytest.mark.parametrize(
    "damage, error, message",
    [
        (lambda d: d / "nowhere", FileNotFoundError, "не найдена папка со списками {d}/nowhere"),
        (lambda d: (d / "punct.qlv").unlink() or d, FileNotFoundError, "не найден файл со списком {d}/punct.qlv"),
        (
            lambda d: (d / "letterssure.qlv").write_bytes(b"\xf5\xee\xe4\r\n2.5\r\n\xe8\xed\xf4\r\n2,5\r\n") and d,
            orna.ListError,
            "в файле со списком {d}/letterssure.qlv порог словарной группы инф не является числом: 2,5 " "(строка 4)",
        ),
    ],
)
def test_lists_that_would_stop_every_run_are_refused_up_front(lists, tmp_path, texts, damage, error, message):
    folder = damage(copy_lists(lists, tmp_path / "lists"))
    expected = message.format(d=tmp_path / "lists")
    for call in (
        lambda: orna.check_lists(folder),
        lambda: orna.Analyser(folder),
        lambda: orna.analyse_file(texts["free.txt"], lists=folder),
    ):
        with pytest.raises(error) as caught:
            call()
        assert expected in str(caught.value)
    assert orna.check_lists(lists) == lists


def test_default_lists_are_a_folder_that_holds_them(lists, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "lists").mkdir()
    (tmp_path / "lists" / "srv.qlv").write_bytes(b"")
    assert orna.default_lists_dir() != "lists"
    orna.check_lists()
    copy_lists(lists, tmp_path / "full")
    (tmp_path / "lists").rename(tmp_path / "partial")
    (tmp_path / "full").rename(tmp_path / "lists")
    assert orna.default_lists_dir() == "lists"


@pytest.mark.parametrize(
    "call",
    [
        lambda lists: orna.analyse(12, "t", lists=lists),
        lambda lists: orna.analyse("текст", b"t", lists=lists),
        lambda lists: orna.analyse("текст", None, lists=lists),
    ],
)
def test_wrong_types_raise_type_error(lists, call):
    with pytest.raises(TypeError):
        call(lists)


def test_analysers_on_threads_are_independent(lists, texts):
    paths = [texts[n] for n in ("mixed.txt", "free.txt", "cp1251.txt", "short.txt")] * 5
    expected = [a.to_dict() for a in map(orna.Analyser(lists).analyse_file, paths)]
    got = {}

    def work(k):
        analyser = orna.Analyser(lists)
        got[k] = [analyser.analyse_file(p).to_dict() for p in paths]

    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(got[k] == expected for k in range(4))


def test_one_analyser_shared_by_threads_runs_one_text_at_a_time(lists, texts):
    analyser = orna.Analyser(lists)
    expected = orna.analyse_file(texts["mixed.txt"], lists=lists).to_dict()
    results = []
    threads = [
        threading.Thread(target=lambda: results.append(analyser.analyse_file(texts["mixed.txt"]).to_dict()))
        for _ in range(4)
    ]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == [expected] * 4


def test_corpus_texts_equal_orna_cli(cli, corpus_texts):
    paths = corpus_texts[::16]
    analyser = orna.Analyser("lists")
    assert [analyser.analyse_file(p).to_dict() for p in paths] == cli("--lists", "lists", *paths)


def test_stubs_name_every_public_name():
    package = pathlib.Path(orna.__file__).parent
    for module, names in (("__init__", orna.__all__), ("dask", ["analyse_paths", "COLUMNS"])):
        tree = ast.parse((package / f"{module}.pyi").read_text())
        declared = {n.name for n in ast.walk(tree) if isinstance(n, (ast.ClassDef, ast.FunctionDef))}
        declared |= {a.name for n in ast.walk(tree) if isinstance(n, ast.ImportFrom) for a in n.names}
        declared |= {t.id for n in ast.walk(tree) if isinstance(n, ast.AnnAssign) for t in [n.target]}
        assert set(names) <= declared, module


DOCUMENTS = pathlib.Path(__file__).resolve().parent.parent / "documents" / "fixtures"


@pytest.mark.parametrize(
    "path", ["documents/sci_0036.docx", "documents/jour_0117.epub", "koi8-r/sci_0036.txt", "utf-16le/jour_0117.txt"]
)
def test_documents_and_encodings_equal_orna_cli(cli, path):
    path = str(DOCUMENTS / path)
    [expected] = cli("--lists", "lists", path)
    result = orna.analyse_file(path, lists="lists")
    assert result.to_dict() == expected
    assert (result.format, result.encoding) == (expected["format"], expected["encoding"])
    # The topic of a document is the topic of the .txt of the same name.
    assert (
        result.topic
        == orna.analyse_file(
            str(DOCUMENTS / "source" / pathlib.Path(path).with_suffix(".txt").name), lists="lists"
        ).topic
    )


def test_an_explicit_encoding_and_an_unknown_one(lists):
    path = str(DOCUMENTS / "koi8-r" / "sci_0036.txt")
    assert orna.analyse_file(path, lists=lists).encoding == "koi8-r"
    assert orna.analyse_file(path, lists=lists, encoding="CP1251").encoding == "windows-1251"
    with pytest.raises(ValueError, match="неизвестная кодировка «ebcdic»"):
        orna.analyse_file(path, lists=lists, encoding="ebcdic")


def test_unreadable_documents_raise_oserror_with_the_reason(lists):
    with pytest.raises(OSError, match="в DjVu нет текстового слоя"):
        orna.analyse_file(str(DOCUMENTS / "hostile" / "scan.djvu"), lists=lists)
    with pytest.raises(OSError, match="защищён паролем"):
        orna.analyse_file(str(DOCUMENTS / "hostile" / "password.pdf"), lists=lists)


def test_word_97_and_djvu_read_as_their_source(lists):
    source = orna.analyse_file(str(DOCUMENTS / "source" / "jour_0117.txt"), lists=lists, quiet=True)
    for name, fmt in (("jour_0117.doc", "doc"), ("jour_0117.djvu", "djvu")):
        result = orna.analyse_file(str(DOCUMENTS / "documents" / name), lists=lists, quiet=True)
        assert (result.format, result.verdict, result.decided_at) == (fmt, source.verdict, source.decided_at)


def test_lost_letters_warn(lists):
    with pytest.warns(UserWarning, match="не помещаются в кодировку Windows-1251"):
        result = orna.analyse("αβγδ " * 2000, "тема", lists=lists)
    assert result.replaced == 8000


def test_explain_equals_orna_cli_and_points_at_the_words(cli, lists, texts):
    # The same explain object as orna-cli --json --explain, for a file and a
    # text; each weak or strong mark stands at a word that begins with its
    # group, in characters of the text with CR LF line breaks.
    [expected] = cli("--lists", lists, "--explain", texts["mixed.txt"])
    r = orna.analyse_file(texts["mixed.txt"], lists=lists, explain=True)
    assert r.to_dict() == expected
    assert orna.Result.from_dict(expected) == r
    assert r.mark_counts == {
        "weak": sum(m["kind"] == "weak" for m in r.marks),
        "strong": sum(m["kind"] == "strong" for m in r.marks),
    }
    assert r.mark_counts["weak"] > 0 and r.mark_counts["strong"] > 0
    assert f"  Шаг 3.1 - выполнен. Сумма - {r.mark_counts['weak']}. " in "".join(r.protocol)
    text = pathlib.Path(texts["mixed.txt"]).read_bytes().decode("utf-8").replace("\n", "\r\n")
    for m in r.marks:
        word = text[m["start"] : m["start"] + m["length"]]
        assert word.lower().startswith(m["group"]), m
    assert r.profile == []
    plain = orna.analyse_file(texts["mixed.txt"], lists=lists)
    assert (plain.marks, plain.mark_counts, plain.profile) == (None, None, None)
    assert "explain" not in plain.to_dict()


def test_explain_profile_of_a_long_text_makes_data_frames(lists):
    pandas = pytest.importorskip("pandas")
    # 2000 weak words, then 2000 strong ones: the difference of the shares
    # falls from 100 to -100 along the text.
    text = "инфор " * 2000 + "мирок " * 2000
    r = orna.analyse(text, " ", lists=lists, explain=True, explain_window=1000)
    profile = pandas.DataFrame(r.profile)
    assert list(profile.columns) == ["start", "end", "avg_word_length", "share_difference"]
    assert list(profile["start"]) == [i * 500 * 6 for i in range(7)]
    assert list(profile["share_difference"]) == [100, 100, 100, 0, -100, -100, -100]
    assert set(profile["avg_word_length"]) == {5}
    marks = pandas.DataFrame(r.marks)
    assert marks.groupby("kind").size().to_dict() == {"strong": 2000, "weak": 2000}
    assert len(orna.analyse(text, " ", lists=lists, explain=True, explain_window=2000).profile) == 3


@pytest.mark.parametrize(
    "window, error", [(9, ValueError), (2_000_000, ValueError), ("10", TypeError), (True, TypeError)]
)
def test_explain_window_out_of_range(lists, window, error):
    with pytest.raises(error):
        orna.analyse(FREE_WORDS, " ", lists=lists, explain=True, explain_window=window)


def _resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_an_analyser_gives_back_the_memory_of_a_huge_text(lists):
    # A long-lived analyser (a cluster worker's) keeps no copies of a 48 MiB
    # text after its run, while the runs' results stay the same.
    analyser = orna.Analyser(lists)
    small = (FREE_WORDS + "\r\n") * 20
    before = analyser.analyse(small, " ")
    baseline = _resident_bytes()
    huge = small * (48 * 2**20 // len(small.encode("cp1251")))
    analyser.analyse(huge, " ")
    del huge
    assert _resident_bytes() - baseline < 24 * 2**20
    assert analyser.analyse(small, " ").metrics == before.metrics
