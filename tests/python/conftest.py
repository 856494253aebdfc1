"""What the Python module's tests share: the fixture lists, orna-cli to compare
with, the labelled corpus when it is there, and texts made for a test."""

import json
import os
import pathlib
import subprocess

import pytest

import orna

TESTS = pathlib.Path(__file__).resolve().parent.parent
FIXTURE_LISTS = TESTS / "fixtures" / "lists"
CORPUS = TESTS.parent.parent / "shared" / "corpus"

# 1000 short words: long enough, and clearly "free" with the fixture lists.
FREE_WORDS = "мирок жизнь ходит ладно " * 250
# Weak and strong groups mixed, so that the refinement steps run.
MIXED_WORDS = "инфор конец мирок ладно ладно ладно ладно ладно ладно ладно " * 100


def orna_cli_path():
    path = os.environ.get("ORNA_CLI")
    if not path:
        # Beside the package in the build tree: build/python/orna -> build/bin.
        path = str(pathlib.Path(orna.__file__).resolve().parent.parent.parent / "bin" / "orna-cli")
    return path


@pytest.fixture(scope="session")
def cli():
    """Runs orna-cli --json over files; gives its objects, as json.loads reads them."""
    path = orna_cli_path()
    if not os.access(path, os.X_OK):
        pytest.skip(f"orna-cli not built ({path})")

    def run(*args, stdin=None, check=True):
        done = subprocess.run([path, "--json", *map(os.fsdecode, args)], input=stdin, capture_output=True)
        if check:
            assert done.returncode == 0, done.stderr.decode()
        return [json.loads(line) for line in done.stdout.decode().splitlines()]

    return run


@pytest.fixture(scope="session")
def lists():
    return str(FIXTURE_LISTS)


@pytest.fixture(scope="session")
def corpus_texts():
    """The labelled corpus's texts, sorted; the tests that need them skip without it."""
    texts = sorted(CORPUS.glob("*/*.txt"))
    if not texts:
        pytest.skip(f"no corpus at {CORPUS}")
    return [str(p) for p in texts]


@pytest.fixture
def texts(tmp_path):
    """A few small files: UTF-8, Windows-1251, one too short to analyse, one
    whose name makes its topic line."""
    made = {
        "free.txt": FREE_WORDS.encode("utf-8"),
        "Отчёт_за_2023-й год.txt": FREE_WORDS.encode("utf-8"),
        "cp1251.txt": MIXED_WORDS.replace("ладно", "ладно\r\n", 3).encode("cp1251"),
        "short.txt": "коротко\n".encode("utf-8"),
        "mixed.txt": MIXED_WORDS.encode("utf-8"),
    }
    for name, data in made.items():
        (tmp_path / name).write_bytes(data)
    return {name: str(tmp_path / name) for name in made}
