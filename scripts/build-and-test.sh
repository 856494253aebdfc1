#!/usr/bin/env bash
# Builds the analyser and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure -j2
# The engine as WebAssembly against the native orna-cli just built.
bash scripts/test-web.sh build
# The sources as the formatters leave them (prettier came with the page's
# packages above).
bash scripts/format.sh --check
