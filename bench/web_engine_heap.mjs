// How much of the engine's WebAssembly heap one run with the explanation
// writes to, in node: the text of bench/corpus_text.py (the corpus texts one
// after another, cut to the size) analysed as the page's worker does it
// (explain, packMarks, the topic т), with the shipped lists. A heap page
// costs memory only once written, and the heap starts as zeros: the 4 KiB
// pages that hold a byte other than zero are those the run has written
// (a floor: a page written with zeros only is not seen), and the last of
// them is how far the heap's allocator has gone. Both are read as the run is
// recorded (onRecord, before the explanation) and after the explanation.
//   node bench/web_engine_heap.mjs [MIB]     (default 8; needs build-web/engine and ../shared)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createAnalyser, loadEngine } from '../web/src/analyser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const mib = Number(process.argv[2] || 8);
const corpus = process.env.ORNA_CORPUS || path.join(root, '../shared/corpus');
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orna-engine-heap-'));
execFileSync('python3', [path.join(root, 'bench/corpus_text.py'), corpus, dir, String(mib)]);
const bytes = new Uint8Array(fs.readFileSync(path.join(dir, `${mib}m.txt`)));
fs.rmSync(dir, { recursive: true, force: true });

const engine = await loadEngine(pathToFileURL(path.join(root, 'build-web/engine/orna-engine.mjs')));
const lists = new Map();
for (const name of fs.readdirSync(path.join(root, 'lists')))
  lists.set(name, new Uint8Array(fs.readFileSync(path.join(root, 'lists', name))));
const analyser = await createAnalyser({ engine, lists });

const PAGE_WORDS = 1024; // 4 KiB
const written = () => {
  const words = new Uint32Array(engine.HEAPU8.buffer);
  let pages = 0,
    last = 0;
  for (let p = 0; p < words.length; p += PAGE_WORDS) {
    for (let i = p; i < p + PAGE_WORDS; ++i) {
      if (words[i] !== 0) {
        ++pages;
        last = p + PAGE_WORDS;
        break;
      }
    }
  }
  const m = (n) => `${(n / 1048576).toFixed(1)} MiB`;
  return `${m(pages * PAGE_WORDS * 4)} written, up to ${m(last * 4)}`;
};
let recorded = '';
const result = analyser.analyse(bytes, {
  fileName: `${mib}m.txt`,
  topic: 'т',
  explain: true,
  packMarks: true,
  onRecord: () => {
    recorded = written();
  },
});
console.log(`text ${(bytes.length / 1048576).toFixed(1)} MiB, ${result.explain.marks.count} marks`);
console.log(`the run: ${recorded}; with the explanation: ${written()}`);
