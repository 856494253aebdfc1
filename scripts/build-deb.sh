#!/usr/bin/env bash
# Builds the Debian package of the analyser, build-deb/orna_<version>_amd64.deb,
# for installing with: sudo apt install ./build-deb/orna_*.deb
# It installs under /usr: orna, orna-cli, the word lists, the manual, the man
# pages, the menu entry, the icon, the metainfo and the Python module orna.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DORNA_BUILD_TESTS=OFF -DPython3_EXECUTABLE=/usr/bin/python3
cmake --build build-deb
(cd build-deb && cpack -G DEB)
deb=$(ls build-deb/orna_*_amd64.deb)
if command -v lintian > /dev/null; then
  lintian --info "$deb" || true
fi
echo "built $deb"
