#!/usr/bin/env bash
# Builds the engine as WebAssembly with Debian's emscripten: OUTDIR (default
# build-web/engine/) gets orna-engine.mjs and orna-engine.wasm, which
# web/src/analyser.mjs loads. The native build (build/) is not touched.
# Usage: scripts/build-wasm.sh [OUTDIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build-web/engine}")
# emcc's JavaScript optimiser needs Debian's acorn, which lives outside
# node's default search path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if ! command -v emcmake >/dev/null; then
  echo "build-wasm.sh: нет emcmake: установите пакет emscripten (scripts/install-deps.sh)" >&2
  exit 1
fi
emcmake cmake -S "$root/web/engine" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/cmake" -j"${ORNA_JOBS:-2}"
cp "$out/cmake/orna-engine.mjs" "$out/cmake/orna-engine.wasm" "$out/"
echo "build-wasm.sh: $out/orna-engine.mjs, $out/orna-engine.wasm"
