#!/usr/bin/env bash
# Builds the engine as WebAssembly and checks it against the native orna-cli
# with node's own test runner: fixture texts always, the whole labelled corpus
# when ../shared is there.
# Usage: scripts/test-web.sh [BUILD_DIR]   (BUILD_DIR holds bin/orna-cli; default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
export ORNA_CLI=${ORNA_CLI:-$build/bin/orna-cli}
if [ ! -x "$ORNA_CLI" ]; then
  echo "test-web.sh: нет $ORNA_CLI: сначала соберите проект (cmake --build build)" >&2
  exit 1
fi
engine=$root/build-web/engine
bash "$root/scripts/build-wasm.sh" "$engine"
export ORNA_ENGINE=$engine/orna-engine.mjs
cd "$root"
# The page built into build-web/site (npm ci from web/package-lock.json,
# esbuild) first: the node entry reads documents with the page's packages.
site=$root/build-web/site
bash "$root/scripts/build-web.sh" "$site"
node --test tests/web/node/*_test.mjs

# The page: its document readers against orna-cli, then the page driven in
# Debian's headless Chromium, which must make no request to another origin.
ORNA_WEB_SITE=$site node --test tests/web/page/*_test.mjs tests/web/browser/*_test.mjs
