#!/usr/bin/env node
// The WebAssembly engine from the command line, to check it against orna-cli
// without a browser: prints the line orna-cli --json --no-stamp [--explain]
// prints for FILE. The engine comes from build-web/engine/ (scripts/build-wasm.sh)
// or ORNA_ENGINE (the path of orna-engine.mjs).
//
//   node scripts/web-analyse.mjs FILE [--topic T] [--explain] [--explain-window N]
//                                [--encoding NAME] [--lists DIR]
import { readFile, stat } from 'node:fs/promises';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

import { createRequire } from 'node:module';

import { createAnalyser, engineFacts, isPdf, loadEngine } from '../web/src/analyser.mjs';
import { readPdfLayer } from '../web/src/pdf-layer.mjs';

// orna-cli's exit statuses.
const EXIT_USAGE = 2;
const EXIT_UNREADABLE_FILE = 3;
const EXIT_LIST_ERROR = 4;

const USAGE =
  'Запуск: node scripts/web-analyse.mjs ФАЙЛ [--topic ТЕКСТ] [--explain [--explain-window N]] [--encoding ИМЯ] [--lists ПАПКА]\n';

function fail(message, status) {
  process.stderr.write(`web-analyse: ${message}\n`);
  process.exit(status);
}

let parsed;
try {
  parsed = parseArgs({
    allowPositionals: true,
    options: {
      topic: { type: 'string' },
      explain: { type: 'boolean' },
      'explain-window': { type: 'string' },
      encoding: { type: 'string' },
      lists: { type: 'string' },
      help: { type: 'boolean', short: 'h' },
    },
  });
} catch (error) {
  process.stderr.write(USAGE);
  fail(`неверная командная строка: ${error.message}`, EXIT_USAGE);
}
const { values, positionals } = parsed;
if (values.help) {
  process.stdout.write(USAGE);
  process.exit(0);
}
if (positionals.length !== 1) {
  process.stderr.write(USAGE);
  fail('нужен ровно один файл', EXIT_USAGE);
}
if (values['explain-window'] !== undefined && !values.explain)
  fail('--explain-window действует только вместе с --explain', EXIT_USAGE);
const engine = await loadEngine(process.env.ORNA_ENGINE ? pathToFileURL(process.env.ORNA_ENGINE) : undefined);
const facts = engineFacts(engine);
let encoding = '';
if (values.encoding !== undefined) {
  encoding = engine.chosenEncodingName(values.encoding);
  if (!encoding) fail(`--encoding: неизвестная кодировка «${values.encoding}»`, EXIT_USAGE);
}
const file = positionals[0];

const listsDir = values.lists ?? new URL('../lists/', import.meta.url).pathname;
const lists = new Map();
for (const name of facts.listNames) {
  const path = `${listsDir.replace(/\/$/, '')}/${name}`;
  try {
    lists.set(name, await readFile(path));
  } catch (error) {
    // A list that is not there is named by the analyser's own check; one
    // that cannot be read, with the reason in orna-cli's words.
    if (error.code !== 'ENOENT')
      fail(`не удалось прочитать файл со списком ${path} (${engine.readErrorText(error.code ?? '')})`, EXIT_LIST_ERROR);
  }
}

let analyser;
try {
  analyser = await createAnalyser({ lists, listsFolder: values.lists, engine });
} catch (error) {
  fail(error.message, EXIT_LIST_ERROR);
}

// The file is read here, and what cannot be read is said in orna-cli's words.
let bytes;
try {
  const info = await stat(file);
  if (info.isFile() && info.size > facts.maxTextBytes)
    fail(analyser.readFailureMessage(file, 'tooLarge'), EXIT_UNREADABLE_FILE);
  bytes = await readFile(file);
} catch (error) {
  fail(
    analyser.readFailureMessage(file, error.code === 'ENOENT' ? 'missing' : 'unreadable', error.code),
    EXIT_UNREADABLE_FILE,
  );
}

try {
  const options = {
    fileName: file,
    topic: values.topic,
    encoding,
    explain: values.explain,
    explainWindow: values['explain-window'],
    onWarning: (message) => process.stderr.write(`web-analyse: ${message}\n`),
  };
  const data = new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let line;
  if (isPdf(data)) {
    // A PDF's text layer is read as the page reads it, by pdf.js from web/node_modules.
    const webRequire = createRequire(new URL('../web/package.json', import.meta.url));
    const pdfjs = await import(pathToFileURL(webRequire.resolve('pdfjs-dist/legacy/build/pdf.mjs')).href);
    line = analyser.analysePdfToJson(await readPdfLayer(data, pdfjs, facts.budgets), options);
  } else {
    line = analyser.analyseToJson(data, options);
  }
  process.stdout.write(`${line}\n`);
} catch (error) {
  fail(error.message, error.name === 'RangeError' ? EXIT_USAGE : EXIT_UNREADABLE_FILE);
}
