#!/usr/bin/env bash
# Builds the analyser and starts it from the project folder, so that it finds
# its word lists in ./lists.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
if [ -x build/bin/orna ]; then
  exec build/bin/orna "$@"
fi
exec build/bin/orna-cli --help
