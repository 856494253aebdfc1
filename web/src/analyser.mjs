// The analyser for the page, its Web Worker and node: the engine built as
// WebAssembly (web/engine/, scripts/build-wasm.sh) behind a small interface
// whose results are the objects orna-cli --json --no-stamp [--explain] prints.
//
//   const analyser = await createAnalyser({ lists: await loadListsFromUrl('lists/') });
//   const result = analyser.analyse(bytes, { fileName: 'эссе.txt', topic: ' ' });
//
// Nothing here leaves the machine: the lists and the engine come from the
// page's own origin (or from disk in node), and a text is read where it lies.

import {
  TEXT_BYTES_UTF8,
  TextReadError,
  decodePlainText,
  lostLettersWarning,
  sniffFormat,
  useCodePageDetector,
} from './plain-text.mjs';

export {
  KNOWN_ENCODINGS,
  MAX_TEXT_BYTES,
  TextReadError,
  canonicalEncodingName,
  decodePlainText,
  detectCyrillicEncoding,
  lostLettersMessage,
  lostLettersWarning,
  sniffFormat,
} from './plain-text.mjs';

// The seven word lists, by the names the engine looks for.
export const LIST_FILE_NAMES = Object.freeze([
  'srv.qlv',
  'punct.qlv',
  'letterslow.qlv',
  'lettershigh.qlv',
  'letterslowadd.qlv',
  'lettershighadd.qlv',
  'letterssure.qlv',
]);

// The window of the explanation's profile, in words, as orna-cli takes it.
export const DEFAULT_EXPLAIN_WINDOW = 1000;
const MIN_EXPLAIN_WINDOW = 10;
const MAX_EXPLAIN_WINDOW = 1000000;

// The progress bar of a run ends at 101 (four steps of 25, then the maximum).
const PROGRESS_MAXIMUM = 101;

const DEFAULT_ENGINE_URL = new URL('../../build-web/engine/orna-engine.mjs', import.meta.url);

// Fetches the seven lists from baseUrl (a folder URL of the page's own
// origin, e.g. 'lists/'), as bytes by file name. A list that is not there is
// left out, so that createAnalyser names it.
export async function loadListsFromUrl(baseUrl) {
  const base = new URL(baseUrl, globalThis.location?.href ?? import.meta.url);
  if (!base.pathname.endsWith('/')) base.pathname += '/';
  const lists = new Map();
  await Promise.all(
    LIST_FILE_NAMES.map(async (name) => {
      const response = await fetch(new URL(name, base));
      if (response.ok) lists.set(name, new Uint8Array(await response.arrayBuffer()));
    }),
  );
  return lists;
}

async function readUrlBytes(url) {
  if (url.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    return new Uint8Array(await readFile(url));
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`не удалось загрузить ${url.href}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

function toBytes(data) {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  if (typeof data === 'string')
    throw new TypeError('ожидались байты файла (Uint8Array), а не строка: для строки есть analyseText');
  throw new TypeError('ожидались байты файла (Uint8Array)');
}

function listEntries(lists) {
  if (lists instanceof Map) return [...lists.entries()];
  if (lists && typeof lists === 'object') return Object.entries(lists);
  return [];
}

// The extensions whose documents take the topic line of their name as a .txt
// of the same name would (orna-cli's documents/ reader layer).
const DOCUMENT_EXTENSIONS = [
  '.fb2.zip',
  '.docx',
  '.doc',
  '.odt',
  '.rtf',
  '.pdf',
  '.fb2',
  '.epub',
  '.html',
  '.htm',
  '.xhtml',
];

function topicFileName(fileName) {
  const lower = fileName.toLowerCase();
  const ext = DOCUMENT_EXTENSIONS.find((e) => lower.length > e.length && lower.endsWith(e));
  return ext ? `${fileName.slice(0, fileName.length - ext.length)}.txt` : fileName;
}

function checkedExplainWindow(value) {
  if (value === undefined) return DEFAULT_EXPLAIN_WINDOW;
  const words = Number(value);
  if (!Number.isInteger(words) || words < MIN_EXPLAIN_WINDOW || words > MAX_EXPLAIN_WINDOW)
    throw new RangeError(`окно профиля: нужно число слов от 10 до 1000000, а не «${value}»`);
  return words;
}

// Characters that a text shown by a document reader does not hold: control
// characters other than white space, DEL, the soft hyphen, the zero-width
// marks, the byte-order mark and the word joiner.
const INVISIBLE = /[\u0000-\u0008\u000e-\u001f\u007f\u00ad\u200b-\u200f\ufeff\u2060]/g;
const LINE_BREAK = /\r\n|[\n\r\u000b\u000c\u2028\u2029]/;
const VISIBLE = /[^ \t\u00a0]/;

// A document's text as orna-cli's readers lay it out: one line per line of
// the text, the invisible characters and every line that shows nothing left
// out, CR LF between lines and none after the last. Text already laid out so
// comes back as it is.
function documentLines(text) {
  return text
    .replace(INVISIBLE, '')
    .split(LINE_BREAK)
    .filter((line) => VISIBLE.test(line))
    .join('\r\n');
}

// Loads the engine's code (orna-engine.mjs of engineUrl and the .wasm beside
// it, compiled once): instantiate() makes an engine of it, with a heap of its
// own, as often as wanted and without fetching anything again. A WebAssembly
// heap never shrinks, and a run on a large text grows it: a host that runs
// text after text takes a fresh engine when a run has grown the last one.
export async function loadEngineCode(engineUrl) {
  const moduleUrl = new URL(engineUrl ?? DEFAULT_ENGINE_URL, globalThis.location?.href ?? import.meta.url);
  const wasmUrl = new URL(moduleUrl.pathname.replace(/\.m?js$/, '') + '.wasm', moduleUrl);
  const [{ default: createOrnaEngine }, wasmBinary] = await Promise.all([
    import(moduleUrl.href),
    readUrlBytes(wasmUrl),
  ]);
  const compiled = await WebAssembly.compile(wasmBinary);
  return {
    instantiate: () =>
      createOrnaEngine({
        instantiateWasm(imports, receiveInstance) {
          WebAssembly.instantiate(compiled, imports).then((instance) => receiveInstance(instance, compiled));
          return {};
        },
      }),
  };
}

// Loads the engine: one instance of loadEngineCode's.
export async function loadEngine(engineUrl) {
  return (await loadEngineCode(engineUrl)).instantiate();
}

// Makes an analyser over the word lists (a Map or object of file name →
// bytes, the seven LIST_FILE_NAMES as on disk). A list that is missing or
// broken is refused with the message orna-cli --check-lists gives.
// engineUrl: the URL of orna-engine.mjs (its .wasm lies beside it);
// listsFolder: the name the messages give the lists' folder ('lists').
// engine: a module of loadEngine, when the caller keeps one for several
// analysers (one per choice of lists), so that the engine loads once.
export async function createAnalyser({ lists, engineUrl, listsFolder, engine: loaded } = {}) {
  const engine = await (loaded ?? loadEngine(engineUrl));
  useCodePageDetector((bytes) => engine.detectCodePage(bytes));
  const analyser = new engine.WebAnalyser();
  if (listsFolder) analyser.setListsFolder(String(listsFolder).replace(/\/+$/, ''));
  for (const [name, bytes] of listEntries(lists)) {
    if (LIST_FILE_NAMES.includes(name)) analyser.setList(name, toBytes(bytes));
  }
  const problem = analyser.checkLists();
  if (problem) {
    analyser.delete();
    throw new Error(problem);
  }

  // options.onWarning hears what orna-cli says on standard error before a run
  // it still makes.
  const warnOfLostLetters = (text, options) => {
    if (!options.onWarning) return;
    const warning = lostLettersWarning(text, options.fileName ?? '');
    if (warning) options.onWarning(warning);
  };

  const run = (engineBytes, textBytes, options, source) => {
    const { fileName = '', topic, explain = false, onProtocolLine, onProgress, onRecord } = options;
    const explainWindow = checkedExplainWindow(options.explainWindow);
    const result = analyser.analyse(engineBytes, {
      textBytes,
      file: fileName,
      topic: topic === undefined || topic === null ? undefined : String(topic),
      topicFile: topicFileName(fileName),
      format: source.format,
      encoding: source.encoding ?? undefined,
      replaced: source.replaced,
      forcedEncoding: source.forcedEncoding || undefined,
      explain: Boolean(explain),
      explainWindow,
      onProtocolLine: onProtocolLine ? (message, stamp) => onProtocolLine(message, stamp) : undefined,
      onProgress: onProgress ? (position) => onProgress(position / PROGRESS_MAXIMUM) : undefined,
      onRecord:
        onRecord && explain
          ? (json, steps) => onRecord(options.details ? { ...JSON.parse(json), steps } : JSON.parse(json))
          : undefined,
      packMarks: Boolean(options.packMarks) && Boolean(explain),
    });
    if (result.error === 'tooLarge')
      throw new TextReadError(
        'tooLarge',
        `текст документа больше 128 МиБ (распакованный или извлечённый), такой документ не читается: ${fileName}`,
      );
    return result;
  };
  // The object of a run's result: its line parsed, and the packed marks put
  // in when the engine packed them.
  // With options.details the object also holds what orna-cli's line does
  // not: steps (the figures of each step, as the desktop's summary window
  // draws them), csv (the file's row of orna-cli --csv) and, with packMarks,
  // text (the run's text as Windows-1251 bytes, which the marks count in).
  const parsed = (result, options) => {
    const object = JSON.parse(result.json);
    if (result.marks && object.explain) object.explain.marks = result.marks;
    if (options.details) {
      object.steps = result.steps;
      object.csv = result.csv;
      if (result.text) object.text = result.text;
    }
    return object;
  };

  return {
    // The header line of orna-cli --csv (its byte-order mark first), which
    // the rows of details' csv follow.
    // The engine's UTF-8 comes through a TextDecoder, which drops a leading
    // byte-order mark: it is put back.
    csvHeader: () => engine.csvHeader().replace(/^\uFEFF?/, '\uFEFF'),

    // The object orna-cli --json --no-stamp [--explain] FILE prints for a
    // plain-text file of these bytes. options: fileName (the record's
    // "file"), topic (the topic line; when absent it is made from the file
    // name, as orna-cli makes it without --topic), encoding (one the user
    // chose, as --encoding; absent: found from the bytes), explain,
    // explainWindow, onProtocolLine(message, stamp) as each protocol line is
    // added, onProgress(fraction) as the run's progress bar moves,
    // onRecord(object) with explain: the object without its explanation as
    // soon as the run is done, before the explanation is made,
    // onWarning(message) when more than 1 % of the letters fall outside
    // Windows-1251. A document
    // (PDF, Word, ...) is refused: its text goes to analyseText.
    // With explain and packMarks, explain.marks comes as {count, starts,
    // lengths, kinds, groupIds, groups}: typed arrays, kinds numbered weak 0,
    // strong 1, service 2, reliable 3, each group an index into groups;
    // the quick way for hundreds of thousands of marks.
    analyse(bytes, options = {}) {
      return parsed(this.analyseRun(bytes, options), options);
    },

    // The line itself (without its line break), byte for byte as orna-cli
    // prints it.
    analyseToJson(bytes, options = {}) {
      return this.analyseRun(bytes, { ...options, packMarks: false }).json;
    },

    // The engine's result for the two above: {json, marks} (marks only when packed).
    analyseRun(bytes, options) {
      const data = toBytes(bytes);
      const fileName = options.fileName ?? '';
      const format = sniffFormat(data);
      if (format !== 'txt')
        throw new TextReadError(
          'document',
          `${fileName}: это не простой текст, а документ (${format}): его текст читается отдельно`,
        );
      const decoded = decodePlainText(data, { encoding: options.encoding ?? '', fileName });
      if (decoded.textBytes === TEXT_BYTES_UTF8) warnOfLostLetters(decoded.text, options);
      const encoding = decoded.encoding === 'ascii' ? 'windows-1251' : decoded.encoding;
      // An encoding the user chose is named in the warnings when the text
      // then does not read as Russian, as orna-cli --encoding names it.
      return run(decoded.engineBytes, decoded.textBytes, options, {
        format: 'txt',
        encoding,
        forcedEncoding: options.encoding,
      });
    },

    // The same object for text a document reader extracted (a JavaScript
    // string), as orna-cli prints it for that document: options.format
    // ('docx', 'odt', 'epub', 'fb2', 'html', 'pdf', 'rtf') and
    // options.encoding (the encoding the document's text was in; absent for
    // PDF and RTF, printed as null) go into the record, and the characters
    // Windows-1251 cannot hold are counted in "replaced".
    analyseText(text, options = {}) {
      return parsed(this.analyseTextRun(text, options), options);
    },

    analyseTextToJson(text, options = {}) {
      return this.analyseTextRun(text, { ...options, packMarks: false }).json;
    },

    // The same for analyseText and analyseTextToJson.
    analyseTextRun(text, options) {
      const laidOut = documentLines(String(text));
      warnOfLostLetters(laidOut, options);
      return run(new TextEncoder().encode(laidOut), TEXT_BYTES_UTF8, options, {
        format: options.format ?? 'txt',
        encoding: options.encoding,
        replaced: options.replaced,
      });
    },

    // An RTF document read by orna-cli's own reader, compiled into the
    // engine: {text, replaced, letters, lostLetters} for analyseText (with
    // format 'rtf' and that replaced), or {error, tooLarge}.
    readRtf(bytes) {
      return engine.readRtf(toBytes(bytes));
    },

    // The size of the engine's heap in bytes, which runs grow and nothing
    // shrinks.
    heapBytes: () => engine.HEAPU8.length,

    // Frees the engine's copy of the lists; the analyser is unusable after.
    dispose() {
      analyser.delete();
    },
  };
}
