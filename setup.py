"""What pip install . runs beside pyproject.toml: the extension orna._orna
built by the project's own CMake build (the engine without the windows), the
word lists copied into the package, and the version read from the top-level
CMakeLists.txt, where it is set once for every part of the analyser."""

import importlib.util
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py

ROOT = Path(__file__).resolve().parent


def hint_for_this_python() -> None:
    """A Python other than Debian's (pyenv's, conda's) lacks what the build
    and orna.dask need, and says only "invalid command 'bdist_wheel'" or, at
    the first import, "No module named 'pandas'": say what to do instead."""
    missing = [
        name for name in ("wheel", "pybind11", "pandas", "distributed") if importlib.util.find_spec(name) is None
    ]
    if not missing:
        return
    print(
        f"setup.py: у {sys.executable} нет модулей {', '.join(missing)}. Соберите пакет Debian-овским "
        "/usr/bin/python3 (пакеты python3-wheel, python3-pybind11, python3-pandas, python3-distributed) или "
        "в окружении, сделанном им: /usr/bin/python3 -m venv --system-site-packages VENV, затем "
        "VENV/bin/pip install --no-build-isolation '.[dask]'. Без pandas и distributed не работают "
        "orna.dask и orna.analyse_texts (extra «dask»).",
        file=sys.stderr,
    )


hint_for_this_python()


def project_version() -> str:
    found = re.search(r"project\(orna VERSION ([0-9][0-9.]*)", (ROOT / "CMakeLists.txt").read_text(encoding="utf-8"))
    if not found:
        sys.exit("setup.py: no version in CMakeLists.txt")
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds the target orna_python and copies the extension where
    setuptools wants it."""

    def build_extension(self, ext: Extension) -> None:
        build = Path(self.build_temp).resolve() / "cmake"
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.run(
            [
                "cmake",
                "-S",
                str(ROOT),
                "-B",
                str(build),
                *generator,
                "-DCMAKE_BUILD_TYPE=Release",
                "-DORNA_BUILD_GUI=OFF",
                "-DORNA_BUILD_TESTS=OFF",
                "-DORNA_BUILD_PYTHON=ON",
                f"-DPython3_EXECUTABLE={sys.executable}",
            ],
            check=True,
        )
        subprocess.run(
            [
                "cmake",
                "--build",
                str(build),
                "--target",
                "orna_python",
                "orna-pdf-reader",
                "orna-doc-reader",
                "orna-djvu-reader",
                "orna-markup-readers",
                "--parallel",
                str(os.cpu_count() or 1),
            ],
            check=True,
        )
        built = sorted((build / "python" / "orna").glob("_orna*.so"))
        if not built:
            sys.exit("setup.py: the CMake build made no extension _orna")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(built[0], target)
        # The wheel carries the extension without its symbols and debug
        # information, as a distribution's packages do.
        if shutil.which("strip"):
            subprocess.run(["strip", "--strip-unneeded", str(target)], check=True)
        # The reader processes and the module of the zip and markup readers,
        # which the extension looks for beside itself.
        for reader in ("orna-pdf-reader", "orna-doc-reader", "orna-djvu-reader", "orna-markup-readers.so"):
            shutil.copy2(build / "bin" / reader, target.parent / reader)


class BuildPy(build_py):
    """The package's Python files, the word lists inside the package, and
    where the package finds them."""

    def run(self) -> None:
        super().run()
        package = Path(self.build_lib) / "orna"
        lists = package / "lists"
        lists.mkdir(parents=True, exist_ok=True)
        for qlv in sorted((ROOT / "lists").glob("*.qlv")):
            shutil.copy2(qlv, lists / qlv.name)
        (package / "_locations.py").write_text(
            '# Made by setup.py: the word lists inside the package.\nLISTS_DIRS = ["lists"]\n', encoding="utf-8"
        )


setup(
    version=project_version(),
    ext_modules=[Extension("orna._orna", sources=[])],
    cmdclass={"build_ext": CMakeBuild, "build_py": BuildPy},
)
