"""Prints the folder where a package installed under PREFIX must go for this
Python to import it without PYTHONPATH. Run by cmake --install, which knows
the prefix only then.

Usage: python3 install_dir.py PREFIX
"""

import os
import site
import sys
import sysconfig


def install_dir(prefix: str) -> str:
    prefix = os.path.normpath(os.path.abspath(prefix))

    def under(path: str) -> bool:
        return os.path.normpath(os.path.abspath(path)).startswith(prefix + os.sep)

    # Debian's own packages (a .deb) go to lib/python3/dist-packages of /usr,
    # which every python3 of the distribution searches.
    if prefix == os.path.normpath(sys.base_prefix) and "deb_system" in sysconfig.get_scheme_names():
        return sysconfig.get_path("platlib", "deb_system", vars={"base": prefix, "platbase": prefix})
    # ~/.local: the user's site, which this Python searches for that user.
    if site.USER_BASE and prefix == os.path.normpath(site.USER_BASE):
        return site.getusersitepackages()
    # A folder under the prefix that this Python already searches, such as
    # /usr/local/lib/python3.11/dist-packages on Debian.
    for path in sys.path:
        if path and under(path) and os.path.basename(path) in ("dist-packages", "site-packages"):
            return os.path.normpath(path)
    # Any other prefix: the layout of a Python installed there, which that
    # prefix's PYTHONPATH or a venv made there would name.
    return sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    print(install_dir(sys.argv[1]))
