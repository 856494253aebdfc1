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

import {
  LIST_FILE_NAMES,
  MAX_TEXT_BYTES,
  canonicalEncodingName,
  createAnalyser,
  detectCyrillicEncoding,
  sniffFormat,
} from '../web/src/analyser.mjs';
import { DocumentError, extractDocument } from '../web/src/documents.mjs';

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

// The reasons orna-cli gives for a file it cannot read.
function readErrorText(error) {
  switch (error.code) {
    case 'ENOENT':
      return 'файл не найден';
    case 'EACCES':
    case 'EPERM':
      return 'нет прав на чтение';
    case 'EISDIR':
      return 'это папка';
    case 'ENOTDIR':
      return 'путь проходит через файл, а не через папку';
    case 'ELOOP':
      return 'слишком много символических ссылок';
    case 'ENAMETOOLONG':
      return 'слишком длинное имя';
    default:
      return 'ошибка чтения';
  }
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
let encoding = '';
if (values.encoding !== undefined) {
  encoding = canonicalEncodingName(values.encoding);
  if (!encoding) fail(`--encoding: неизвестная кодировка «${values.encoding}»`, EXIT_USAGE);
}
const file = positionals[0];

const listsDir = values.lists ?? new URL('../lists/', import.meta.url).pathname;
const lists = new Map();
for (const name of LIST_FILE_NAMES) {
  const path = `${listsDir.replace(/\/$/, '')}/${name}`;
  try {
    lists.set(name, await readFile(path));
  } catch (error) {
    // A list that is not there is named by the analyser's own check.
    if (error.code !== 'ENOENT')
      fail(`не удалось прочитать файл со списком ${path} (${readErrorText(error)})`, EXIT_LIST_ERROR);
  }
}

let analyser;
try {
  analyser = await createAnalyser({
    lists,
    listsFolder: values.lists,
    engineUrl: process.env.ORNA_ENGINE ? pathToFileURL(process.env.ORNA_ENGINE) : undefined,
  });
} catch (error) {
  fail(error.message, EXIT_LIST_ERROR);
}

let bytes;
try {
  const info = await stat(file);
  if (info.isFile() && info.size > MAX_TEXT_BYTES)
    fail(`файл слишком велик (больше 128 МиБ): ${file}`, EXIT_UNREADABLE_FILE);
  bytes = await readFile(file);
} catch (error) {
  if (error.code === 'ENOENT') fail(`файл не найден: ${file}`, EXIT_UNREADABLE_FILE);
  fail(`не удалось прочитать файл ${file}: ${readErrorText(error)}`, EXIT_UNREADABLE_FILE);
}

// A document is read as the page reads it (pdf.js from web/node_modules for
// PDF, the engine's own reader for RTF) and its text analysed.
async function documentOf(data) {
  const format = sniffFormat(data);
  if (format === 'txt') return null;
  let pdfjs = null;
  if (format === 'pdf') {
    const webRequire = createRequire(new URL('../web/package.json', import.meta.url));
    pdfjs = await import(pathToFileURL(webRequire.resolve('pdfjs-dist/legacy/build/pdf.mjs')).href);
  }
  return extractDocument(data, { pdfjs, detect: detectCyrillicEncoding, readRtf: (rtf) => analyser.readRtf(rtf) });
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
  const doc = await documentOf(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength));
  const line = doc
    ? analyser.analyseTextToJson(doc.text, {
        ...options,
        format: doc.format,
        encoding: doc.encoding,
        replaced: doc.replaced,
      })
    : analyser.analyseToJson(bytes, options);
  process.stdout.write(`${line}\n`);
} catch (error) {
  // A document the readers refuse is named as orna-cli names it.
  if (error instanceof DocumentError && !error.tooLarge)
    fail(`не удалось прочитать ${file}: ${error.message}`, EXIT_UNREADABLE_FILE);
  fail(error.message, error.name === 'RangeError' ? EXIT_USAGE : EXIT_UNREADABLE_FILE);
}
