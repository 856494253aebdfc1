#!/usr/bin/env bash
# Installs the Debian packages the analyser needs to build, test and show its
# windows, when they are missing. Runs as root on Debian 12 (or with sudo).
set -euo pipefail
packages=(build-essential cmake ninja-build clang-14 libclang-rt-14-dev clang-format-14 black qt6-base-dev
          libgtest-dev libbenchmark-dev xvfb xauth imagemagick fonts-dejavu-core)
# Qt's Russian translations for the toolkit's own dialogs; the validators and
# groff for the install test of the manual, icon and metainfo.
packages+=(qt6-translations-l10n appstream desktop-file-utils groff-base)
# The Python module (pybind11) and what its tests and orna.dask use.
packages+=(pybind11-dev python3-pybind11 python3-dev python3-distributed python3-pandas python3-pytest)
# The progress bar of orna.analyse_paths and orna.analyse_texts, when it is there.
packages+=(python3-tqdm)
# orna-cli's command line and its JSON report.
packages+=(libcli11-dev nlohmann-json3-dev)
# The dictionaries that tools/derive_lists.py reads.
packages+=(hunspell-ru mythes-ru)
# Qt Charts for the summary and batch results windows; its CMake package needs
# Qt's OpenGL development files, which qt6-base-dev only recommends.
packages+=(qt6-charts-dev libqt6opengl6-dev)
# The document readers: zip containers, XML, PDF text and HTML (documents/).
packages+=(pkg-config libzip-dev libpugixml-dev libpoppler-cpp-dev libxml2-dev)
# Word 97–2003 compound files and the text layer of DjVu (documents/).
packages+=(libgsf-1-dev libdjvulibre-dev)
# The Debian package (dpkg-shlibdeps finds its Depends, lintian checks it) and
# pip install . into a virtual environment, for the distribution test.
packages+=(dpkg-dev file lintian python3-venv python3-pip python3-setuptools python3-wheel)
# The engine as WebAssembly for the page (scripts/build-wasm.sh) and node for
# its tests; emscripten brings node and the acorn its optimiser needs.
packages+=(emscripten nodejs)
# orna-server's HTTP (cpp-httplib) and the load test of bench/server_load.sh;
# LibreOffice without its windows and its Python bridge, for the test that
# drives LibreOffice's own LanguageTool client against the server (about
# 80 MiB to fetch, under a minute to install here).
packages+=(libcpp-httplib-dev wrk libreoffice-writer-nogui python3-uno)
# GNU time: bench/measure.sh takes each process's peak memory from it.
packages+=(time)
# The web page: npm installs its packages from web/package-lock.json, and its
# browser test drives Debian's Chromium (tests/web/browser). A Node.js from
# elsewhere (NodeSource's, say) brings its own npm and cannot stand beside
# Debian's npm package, so that is asked for only when no npm is there.
packages+=(chromium)
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
