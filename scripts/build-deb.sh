#!/usr/bin/env bash
# Builds the Debian package of the analyser, build-deb/orna_<version>_amd64.deb,
# for installing with: sudo apt install ./build-deb/orna_*.deb
# It installs under /usr: orna, orna-cli, the word lists, the manual, the man
# pages, the menu entry, the icon, the metainfo and the Python module orna.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Debian's build flags, hardening and all, as a package of the distribution
# is built with (CMake reads no CPPFLAGS, so they go with the C++ flags).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DORNA_BUILD_TESTS=OFF -DPython3_EXECUTABLE=/usr/bin/python3 \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" "-DCMAKE_MODULE_LINKER_FLAGS=$ldflags"
cmake --build build-deb
rm -f build-deb/orna_*.deb
(cd build-deb && cpack -G DEB)
deb=$(ls build-deb/orna_*_amd64.deb)
if command -v lintian > /dev/null; then
  lintian --allow-root -EvIL +pedantic --no-tag-display-limit "$deb" || true
fi
echo "built $deb"
