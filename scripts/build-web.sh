#!/usr/bin/env bash
# Builds the analyser's web page into OUTDIR (default build-web/site): the
# engine as WebAssembly (scripts/build-wasm.sh), the page and its worker
# bundled with esbuild from the npm packages of web/package-lock.json, the
# seven word lists and the manual beside them. Serve the folder with any
# static server, e.g. `python3 -m http.server` inside it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-"$root/build-web/site"}
engine_dir="$root/build-web/engine"

bash "$root/scripts/build-wasm.sh"

cd "$root/web"
# The lock file decides every package; a cache of an earlier run is used
# first. No install scripts: the only one that would run is that of canvas,
# which pdf.js lists as optional for drawing pages in node and which would
# fetch or compile a native library; reading a PDF's text needs none of it,
# and esbuild's binary comes in its own package.
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --ignore-scripts --no-audit --no-fund --prefer-offline
fi

rm -rf "$out"
mkdir -p "$out"
npx --no-install esbuild src/page.mjs src/worker.mjs \
  --bundle --format=esm --splitting --minify --external:'node:*' \
  --target=es2022,chrome100,firefox114,safari16 \
  --outdir="$out" --entry-names='[name]' --chunk-names='chunks/[name]-[hash]' \
  --legal-comments=linked --log-level=warning

cp index.html styles.css "$out/"
mkdir -p "$out/lists" "$out/engine" "$out/help"
cp "$root"/lists/*.qlv "$out/lists/"
# The engine: its loader module and the WebAssembly beside it, which the
# worker imports at run time from engine/.
cp "$engine_dir/orna-engine.mjs" "$engine_dir/orna-engine.wasm" "$engine_dir/THIRD-PARTY-LICENSES.txt" "$out/engine/"
cp -r "$root"/help/. "$out/help/"
# The manual opens beside the page: its page about the page gets a way back.
sed -i 's|<!--page-link-->|<a class="back" href="../index.html">← Вернуться к анализатору</a> |' "$out/help/web.html"
# Installable and offline: the manifest with its icons, and the service
# worker with the list of every file of the site and a version made from
# their contents, so that a new build replaces the cache of the old one.
cp manifest.webmanifest "$out/"
mkdir -p "$out/icons"
cp icons/icon-192.png icons/icon-512.png "$out/icons/"
node - "$out" service-worker.js <<'NODE'
const fs = require('node:fs');
const path = require('node:path');
const crypto = require('node:crypto');
const [out, body] = process.argv.slice(2);
const files = [];
const walk = (dir) => {
  for (const e of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walk(p);
    else files.push(path.relative(out, p).split(path.sep).join('/'));
  }
};
walk(out);
const hash = crypto.createHash('sha256');
for (const f of files) hash.update(f).update(fs.readFileSync(path.join(out, f)));
const version = hash.digest('hex').slice(0, 16);
const list = ['./', ...files];
fs.writeFileSync(path.join(out, 'sw.js'),
  `const ORNA_VERSION = ${JSON.stringify(version)};\nconst ORNA_FILES = ${JSON.stringify(list)};\n` + fs.readFileSync(body, 'utf8'));
NODE
echo "build-web: the page is in $out"
