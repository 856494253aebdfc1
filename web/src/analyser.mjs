// The analyser for the page, its Web Worker and node: the engine built as
// WebAssembly (web/engine/, scripts/build-wasm.sh) behind a small interface
// whose results are the objects orna-cli --json --no-stamp [--explain] prints.
// The engine reads every file itself, with orna-cli's own readers; only a
// PDF's text layer is read here, by pdf.js (pdf-layer.mjs), and handed over.
//
//   const engine = await loadEngine();
//   const analyser = await createAnalyser({ engine, lists: await loadListsFromUrl('lists/', engine) });
//   const result = analyser.analyse(bytes, { fileName: 'эссе.txt', topic: ' ' });
//
// Nothing here leaves the machine: the lists and the engine come from the
// page's own origin (or from disk in node), and a text is read where it lies.

// The progress bar of a run ends at 101 (four steps of 25, then the maximum).
const PROGRESS_MAXIMUM = 101;

const DEFAULT_ENGINE_URL = new URL('../../build-web/engine/orna-engine.mjs', import.meta.url);

// A file the engine did not read, with orna-cli's message (naming the file)
// and its kind: 'missing', 'unreadable', 'tooLarge', 'binary', 'refused'.
export class TextReadError extends Error {
  constructor(kind, message) {
    super(message);
    this.name = 'TextReadError';
    this.kind = kind;
  }
}

// What the engine knows and the page would otherwise type again: listNames,
// maxTextBytes, maxTextSize (the limit as the messages write it, «128 МиБ»),
// minTextBytes, encodings (those a user may choose), explainWindow {min, max,
// default}, budgets {pdfSeconds, readSeconds, pdfMaxPages}, formatNames (by
// the record's format), verdictWords (free, formal, unclassified, stopped, as
// the results table writes them), markKindWords (by a packed mark's kind).
export const engineFacts = (engine) => engine.facts();

// Fetches the seven lists from baseUrl (a folder URL of the page's own
// origin, e.g. 'lists/'), as bytes by file name. A list that is not there is
// left out, so that createAnalyser names it.
export async function loadListsFromUrl(baseUrl, engine) {
  const base = new URL(baseUrl, globalThis.location?.href ?? import.meta.url);
  if (!base.pathname.endsWith('/')) base.pathname += '/';
  const lists = new Map();
  await Promise.all(
    engineFacts(engine).listNames.map(async (name) => {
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

function checkedExplainWindow(value, { min, max, default: fallback }) {
  if (value === undefined) return fallback;
  const words = Number(value);
  if (!Number.isInteger(words) || words < min || words > max)
    throw new RangeError(`окно профиля: нужно число слов от ${min} до ${max}, а не «${value}»`);
  return words;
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
// bytes, the seven of engineFacts().listNames as on disk). A list that is
// missing or broken is refused with the message orna-cli --check-lists
// gives. engineUrl: the URL of orna-engine.mjs (its .wasm lies beside it);
// listsFolder: the name the messages give the lists' folder ('lists').
// engine: a module of loadEngine, when the caller keeps one for several
// analysers (one per choice of lists), so that the engine loads once.
export async function createAnalyser({ lists, engineUrl, listsFolder, engine: loaded } = {}) {
  const engine = await (loaded ?? loadEngine(engineUrl));
  const facts = engineFacts(engine);
  const analyser = new engine.WebAnalyser();
  if (listsFolder) analyser.setListsFolder(String(listsFolder).replace(/\/+$/, ''));
  for (const [name, bytes] of listEntries(lists)) {
    if (facts.listNames.includes(name)) analyser.setList(name, toBytes(bytes));
  }
  const problem = analyser.checkLists();
  if (problem) {
    analyser.delete();
    throw new Error(problem);
  }

  // input: {fieldText} for a typed text, {pdf} for a PDF's text layer.
  // bytes: a Uint8Array, or null for the file staged by stageFile.
  const run = (bytes, options, input = {}) => {
    const { fileName = '', topic, explain = false, onProtocolLine, onProgress, onRecord } = options;
    const explainWindow = checkedExplainWindow(options.explainWindow, facts.explainWindow);
    let encoding = '';
    if (options.encoding) {
      encoding = engine.chosenEncodingName(String(options.encoding));
      if (!encoding) throw new RangeError(engine.unknownEncodingMessage(String(options.encoding)));
    }
    const result = analyser.analyse(bytes, {
      file: fileName,
      topic: topic === undefined || topic === null ? undefined : String(topic),
      encoding,
      explain: Boolean(explain),
      explainWindow,
      fieldText: Boolean(input.fieldText),
      pdf: input.pdf,
      onProtocolLine: onProtocolLine ? (message, stamp) => onProtocolLine(message, stamp) : undefined,
      onProgress: onProgress ? (position) => onProgress(position / PROGRESS_MAXIMUM) : undefined,
      onRecord:
        onRecord && explain
          ? (json, steps, summary) =>
              onRecord(options.details ? { ...JSON.parse(json), steps, summary } : JSON.parse(json))
          : undefined,
      onWarning: options.onWarning ? (message) => options.onWarning(message) : undefined,
      packMarks: Boolean(options.packMarks) && Boolean(explain),
    });
    if (result.error !== undefined) throw new TextReadError(result.status, result.error);
    return result;
  };
  // The object of a run's result: its line parsed, and the packed marks put
  // in when the engine packed them.
  // With options.details the object also holds what orna-cli's line does
  // not: steps (the figures of each step), summary (the desktop's «Сводка
  // анализа» in words and figures, which the page lays out), csv (the file's row of orna-cli --csv) and, with packMarks,
  // text (the run's text as Windows-1251 bytes, which the marks count in).
  // The staged file is the last one stageFile read; null (the engine's
  // own) for it, and an error for one staged before it.
  let currentStage = null;
  const staged = (file) => {
    if (file !== currentStage) throw new Error('файл уже прочитан другим запуском: прочитайте его снова');
    currentStage = null;
    return null;
  };

  const parsed = (result, options) => {
    const object = JSON.parse(result.json);
    if (result.marks && object.explain) object.explain.marks = result.marks;
    if (options.details) {
      object.steps = result.steps;
      object.summary = result.summary;
      object.csv = result.csv;
      if (result.text) object.text = result.text;
    }
    return object;
  };

  return {
    facts,

    // The header line of orna-cli --csv (its byte-order mark first), which
    // the rows of details' csv follow.
    // The engine's UTF-8 comes through a TextDecoder, which drops a leading
    // byte-order mark: it is put back.
    csvHeader: () => engine.csvHeader().replace(/^\uFEFF?/, '\uFEFF'),

    // The object orna-cli --json --no-stamp [--explain] FILE prints for a
    // file of these bytes, whatever its format (a PDF's text layer comes
    // through analysePdf). options: fileName (the record's "file"), topic
    // (the topic line; when absent it is made from the file name, as
    // orna-cli makes it without --topic), encoding (one the user chose for
    // plain text, as --encoding; absent: found from the bytes), explain,
    // explainWindow, onProtocolLine(message, stamp) as each protocol line is
    // added, onProgress(fraction) as the run's progress bar moves,
    // onRecord(object) with explain: the object without its explanation as
    // soon as the run is done, before the explanation is made,
    // onWarning(message) when more than 1 % of the letters fall outside
    // Windows-1251. A file that is not read throws TextReadError with
    // orna-cli's message.
    // With explain and packMarks, explain.marks comes as {count, starts,
    // lengths, kinds, groupIds, groups}: typed arrays, kinds numbered weak 0,
    // strong 1, service 2, reliable 3, each group an index into groups;
    // the quick way for hundreds of thousands of marks.
    // bytes may also be the StagedFile of stageFile, whose bytes the engine
    // holds already (once: a run takes them).
    analyse(bytes, options = {}) {
      return parsed(run(bytes instanceof StagedFile ? staged(bytes) : toBytes(bytes), options), options);
    },

    // Reads a Blob (the File a page was given) straight into the engine's
    // memory, a piece at a time, so that no whole copy of the file is held
    // in JavaScript besides: a StagedFile for analyse, whose head tells the
    // format (isPdf). Throws what the Blob's reading throws, leaving nothing
    // staged.
    async stageFile(blob) {
      const size = blob.size;
      analyser.stage(size);
      let at = 0;
      try {
        while (at < size) {
          const piece = new Uint8Array(await blob.slice(at, Math.min(size, at + STAGED_PIECE_BYTES)).arrayBuffer());
          // A file that shrank while it was read is read as far as it went.
          if (piece.length === 0) break;
          analyser.stagedView().set(piece, at);
          at += piece.length;
          // The piece's memory goes now, not at the next collection: the
          // pieces of a large file would otherwise add up to another copy.
          piece.buffer.transfer?.(0);
        }
      } catch (err) {
        analyser.unstage();
        throw err;
      }
      analyser.shrinkStaged(at);
      const file = new StagedFile(at, analyser.stagedView().slice(0, 8));
      currentStage = file;
      return file;
    },

    // The staged file's bytes as a copy of their own (for pdf.js), given
    // back by the engine.
    takeStaged(file) {
      staged(file);
      const bytes = analyser.stagedView().slice();
      analyser.unstage();
      return bytes;
    },

    // The line itself (without its line break), byte for byte as orna-cli
    // prints it.
    analyseToJson(bytes, options = {}) {
      return run(toBytes(bytes), { ...options, packMarks: false }).json;
    },

    // The same for a typed or pasted text (a JavaScript string), taken as the
    // desktop's text box gives it to a run: plain text, its lines as they are.
    analyseText(text, options = {}) {
      return parsed(run(new TextEncoder().encode(String(text)), options, { fieldText: true }), options);
    },

    // The same for a PDF whose text layer pdf.js read (readPdfLayer of
    // pdf-layer.mjs): the engine lays its lines out as orna-cli's reader does.
    analysePdf(layer, options = {}) {
      return parsed(run(new Uint8Array(0), options, { pdf: layer }), options);
    },

    analysePdfToJson(layer, options = {}) {
      return run(new Uint8Array(0), { ...options, packMarks: false }, { pdf: layer }).json;
    },

    // orna-cli's message for a file not read before the engine saw it: kind
    // 'tooLarge', 'missing', 'unreadable' (errorName: errno's name, ENOENT…),
    // 'refused'; reason: why in the host's own words, instead of errno's.
    readFailureMessage: (fileName, kind, errorName = '', reason = '') =>
      engine.readFailureMessage(fileName, kind, errorName, reason),

    // Why a host ended a document's reading that outlasted facts.budgets.readSeconds.
    readingOverrun: (pdf) => engine.readingOverrun(Boolean(pdf)),

    // The size of the engine's heap in bytes, which runs grow and nothing
    // shrinks.
    heapBytes: () => engine.HEAPU8.length,

    // Frees the engine's copy of the lists; the analyser is unusable after.
    dispose() {
      analyser.delete();
    },
  };
}

// stageFile reads a file a mebibyte at a time.
const STAGED_PIECE_BYTES = 1 << 20;

// A file read into the engine's memory by an analyser's stageFile: its
// size, and its first bytes (head), which tell its format.
export class StagedFile {
  constructor(size, head) {
    this.size = size;
    this.head = head;
  }
}

// Whether the bytes are a PDF, whose text layer pdf.js reads.
export const isPdf = (bytes) =>
  bytes.length > 4 && bytes[0] === 0x25 && bytes[1] === 0x50 && bytes[2] === 0x44 && bytes[3] === 0x46;
