// The page's worker: reads a dropped document, runs the engine and sends the
// result back, so that a long text or a large document never freezes the page.
// The engine loads once; an analyser over the shipped lists is kept for the
// worker's life, and one over the user's own lists while they stay chosen.
import { TextReadError, createAnalyser, isPdf, loadEngineCode, loadListsFromUrl } from './analyser.mjs';
import { readPdfLayer } from './pdf-layer.mjs';
import { runText } from './page-run.mjs';

let engineCode = null; // a promise of the engine's compiled code, fetched once
let shipped = null; // a promise of the analyser over the shipped lists
let own = null; // { key, analyser: a promise } over the user's lists

// The heap an engine starts with is 64 MiB (web/engine/CMakeLists.txt), and
// a run reuses what the run before it took. A run that left it past twice
// that had a large text (above some 10 MiB): the next run takes a fresh
// engine, so that the old heap goes once the browser collects it.
const GROWN_HEAP_BYTES = 128 * 1024 * 1024;

// A promise that is forgotten when it fails, so that the next run tries again
// (the first visit offline, say) and nothing that worked is lost.
function kept(make, forget) {
  const promise = make();
  promise.catch(forget);
  return promise;
}

// A fresh engine, from the code fetched and compiled once.
async function engine() {
  engineCode ??= kept(
    () => loadEngineCode(new URL('./engine/orna-engine.mjs', self.location.href).href),
    () => {
      engineCode = null;
    },
  );
  return (await engineCode).instantiate();
}

// After a run: an analyser whose engine's heap the run grew is let go (its
// heap with it), so that the next text starts from a small heap again and
// the tab keeps only what one run needs. The lists stay in this worker.
async function releaseGrown() {
  for (const [promise, forget] of [
    [
      shipped,
      () => {
        shipped = null;
      },
    ],
    [
      own?.analyser,
      () => {
        own = null;
      },
    ],
  ]) {
    const analyser = await promise?.catch(() => null);
    if (analyser && analyser.heapBytes() > GROWN_HEAP_BYTES) {
      forget();
      analyser.dispose();
    }
  }
}

// The shipped lists' bytes, fetched once and kept: the user's lists are
// completed from them, offline too.
let shippedLists = null;
function shippedListBytes(engine) {
  shippedLists ??= kept(
    async () => {
      const lists = await loadListsFromUrl(new URL('./lists/', self.location.href).href, engine);
      if (lists.size === 0)
        throw new Error('нет связи с сервером страницы, а словарные списки ещё не сохранены в браузере');
      return lists;
    },
    () => {
      shippedLists = null;
    },
  );
  return shippedLists;
}

function shippedAnalyser() {
  shipped ??= kept(
    async () => {
      const fresh = await engine();
      return createAnalyser({ lists: await shippedListBytes(fresh), engine: fresh });
    },
    () => {
      shipped = null;
    },
  );
  return shipped;
}

// key names the user's lists; null for the shipped ones. The user's lists
// replace the shipped ones of the same name; a list they did not choose is
// still the shipped one, read from the shipped files (the engine keeps them).
async function analyserFor(userLists, key, listsFolder) {
  if (!userLists) return shippedAnalyser();
  if (own?.key !== key) {
    own?.analyser.then((a) => a.dispose()).catch(() => {});
    const promise = kept(
      async () => {
        const fresh = await engine();
        const base = await shippedListBytes(fresh).catch(() => new Map());
        const lists = new Map(base);
        const byLower = new Map([...base.keys()].map((name) => [name.toLowerCase(), name]));
        for (const [name, bytes] of userLists) lists.set(byLower.get(name.toLowerCase()) || name, bytes);
        // A folder the user chose is named in the messages about its lists.
        return createAnalyser({ lists, listsFolder, engine: fresh });
      },
      () => {
        if (own?.key === key) own = null;
      },
    );
    own = { key, analyser: promise };
  }
  return own.analyser;
}

// pdf.js runs inside this worker rather than in one of its own: its worker
// module is loaded into this thread the first time a PDF comes.
let pdfjs = null;
function loadPdfjs() {
  if (!pdfjs) {
    pdfjs = Promise.all([import('pdfjs-dist/build/pdf.mjs'), import('pdfjs-dist/build/pdf.worker.mjs')]).then(
      ([lib, worker]) => {
        globalThis.pdfjsWorker = worker;
        return lib;
      },
    );
    pdfjs.catch(() => {
      pdfjs = null;
    });
  }
  return pdfjs;
}

self.addEventListener('message', async (e) => {
  const m = e.data;
  if (m.type === 'warm') {
    // Everything a run may need is fetched while the page opens, so that a
    // page once loaded keeps working offline. A failure here shows at the run.
    // A worker the service worker serves finds the PDF reader in its cache
    // when a PDF comes, and does not hold it in memory before.
    const warming = shippedAnalyser();
    warming.then(sendFacts).catch(() => {});
    if (!m.cached) warming.then(loadPdfjs).catch(() => {});
    return;
  }
  if (m.type === 'run') await runOne(m);
  else if (m.type === 'batch') await runBatch(m);
  await releaseGrown();
});

// The page takes what the engine knows (the limits, the names of formats,
// verdicts and marks) from here, once an engine has started.
let factsSent = false;
function sendFacts(analyser) {
  if (factsSent) return;
  factsSent = true;
  self.postMessage({ type: 'facts', facts: analyser.facts });
}

async function analyserOf(m) {
  try {
    const analyser = await analyserFor(m.lists, m.listsKey ?? null, m.listsFolder || undefined);
    sendFacts(analyser);
    return analyser;
  } catch (err) {
    throw new ListsError(err && err.message ? err.message : String(err), !!m.lists);
  }
}

// A file's bytes, read here from the File the page hands over, so that the
// page holds no copy of them, and a PDF's text layer read by pdf.js.
// The page hears when a document's reading starts and ends, and ends this
// worker should it outlast its budget (the engine's budgets.readSeconds, and
// the engine's words for it): pdf.js drawing forms inside forms never comes
// back to a check of its own.
async function readInput(file, analyser, progress, watch) {
  if (file.size > analyser.facts.maxTextBytes)
    throw new TextReadError('tooLarge', analyser.readFailureMessage(file.name, 'tooLarge'));
  progress?.(3, `читается ${file.name}…`);
  // The bytes go straight into the engine's memory: the worker keeps no
  // copy of its own while the run takes its own ones.
  let staged;
  try {
    staged = await analyser.stageFile(file);
  } catch {
    throw new TextReadError(
      'unreadable',
      analyser.readFailureMessage(
        file.name,
        'unreadable',
        '',
        'браузер не дал содержимое файла (файл удалён, перемещён или недоступен)',
      ),
    );
  }
  // An empty file is a run on no text, as in orna-cli: the engine's own
  // warning says there is nothing to analyse.
  if (!isPdf(staged.head)) return { bytes: staged, pdf: null };
  const bytes = analyser.takeStaged(staged);
  const pdfjs = await loadPdfjs();
  self.postMessage({
    type: 'reading',
    ...watch,
    name: file.name,
    pdf: true,
    seconds: analyser.facts.budgets.readSeconds,
    message: sentence(analyser.readFailureMessage(file.name, 'refused', '', analyser.readingOverrun(true))),
  });
  try {
    return { bytes: null, pdf: await readPdfLayer(bytes, pdfjs, analyser.facts.budgets) };
  } finally {
    self.postMessage({ type: 'read', ...watch });
  }
}

async function runOne(m) {
  const id = m.id;
  const progress = (value, status) => self.postMessage({ type: 'progress', id, value, status });
  try {
    progress(2, 'загружается анализатор…');
    const analyser = await analyserOf(m);
    // The date-time stamp of each protocol line, as the desktop's protocol
    // window shows it and saves it; the result's protocol has none.
    const stamps = [];
    const topic = m.topic ?? undefined;
    // One run with the explanation: the verdict and the protocol go to the
    // page as soon as the run itself is done, the marks and profile when the
    // engine has made them from what the run kept.
    const started = performance.now();
    const options = {
      topic,
      encoding: m.encoding || undefined,
      explain: true,
      packMarks: true,
      details: true,
      onProtocolLine: (message, stamp) => stamps.push(stamp),
      // The engine gives the share of the run done, 0 to 1.
      onProgress: (fraction) => progress(Math.max(5, Math.min(90, Math.round(fraction * 90))), 'анализ…'),
      onVerdict: (shown) => {
        const seconds = (performance.now() - started) / 1000;
        self.postMessage({
          type: 'result',
          id,
          ...shown,
          stamps,
          seconds,
          warning: shown.warning ? sentence(shown.warning) : null,
        });
        progress(92, 'готовится разбор текста…');
      },
    };
    let run;
    if (m.input.kind === 'file') {
      const { bytes, pdf } = await readInput(m.input.file, analyser, progress, { id });
      run = await runText(analyser, { name: m.input.file.name, bytes, pdf, options });
    } else {
      run = await runText(analyser, { text: m.input.text, options });
    }
    const explained = run.result;
    const marks = explained.explain?.marks;
    const buffers = marks ? [marks.starts.buffer, marks.lengths.buffer, marks.kinds.buffer, marks.groupIds.buffer] : [];
    // The run's text goes to the page without a copy.
    const text = explained.text ?? new Uint8Array(0);
    buffers.push(text.buffer);
    const total = (performance.now() - started) / 1000;
    // explainSeconds: the engine's whole explained run, as orna-cli --explain makes it.
    self.postMessage(
      {
        type: 'explain',
        id,
        explain: explained.explain ?? null,
        text,
        explainSeconds: run.engineSeconds,
        seconds: total,
      },
      buffers,
    );
  } catch (err) {
    self.postMessage({
      type: 'error',
      id,
      message: describeError(err, m.input.kind === 'file' ? m.input.file.name : null),
    });
  }
}

// Many files, one after another, as the desktop's folder batch runs them:
// each with its name as its topic line unless one was typed (as orna-cli
// --topic), no result dialogs; each file's row goes to the page as it is
// done, with its line of orna-cli --csv. A file that cannot be read gets its
// message in the table and no line in the CSV, as orna-cli writes none.
async function runBatch(m) {
  const id = m.id;
  try {
    let analyser = await analyserOf(m);
    self.postMessage({ type: 'batch-start', id, csvHeader: analyser.csvHeader() });
    // A batch the page started again after a file that outlasted its
    // budget goes on from the file after it (first), counted in the whole.
    const first = m.first ?? 0;
    const total = m.total ?? m.files.length;
    for (let i = 0; i < m.files.length; ++i) {
      const index = first + i;
      // A large file grew the engine's heap: the next file takes a fresh one.
      if (analyser.heapBytes() > GROWN_HEAP_BYTES) {
        await releaseGrown();
        analyser = await analyserOf(m);
      }
      const file = m.files[i];
      self.postMessage({
        type: 'progress',
        id,
        value: Math.round((index / total) * 100),
        status: `файл ${index + 1} из ${total}: ${file.name}`,
      });
      const options = { topic: m.topic ?? undefined, encoding: m.encoding || undefined, details: true };
      try {
        const { bytes, pdf } = await readInput(file, analyser, undefined, { id, index });
        const { result, warning } = await runText(analyser, { name: file.name, bytes, pdf, options });
        const { protocol, steps, ...row } = result;
        self.postMessage({
          type: 'batch-row',
          id,
          index,
          row,
          stepText: steps?.step_text ?? '',
          warning: warning ? sentence(warning) : null,
        });
      } catch (err) {
        self.postMessage({ type: 'batch-row', id, index, error: describeError(err, file.name) });
      }
    }
    self.postMessage({ type: 'batch-done', id });
  } catch (err) {
    self.postMessage({ type: 'error', id, message: describeError(err, null) });
  }
}

// The engine did not start: its lists are missing or broken (the message
// names the file), or the engine itself did not load.
class ListsError extends Error {
  constructor(message, own) {
    super(message);
    this.own = own;
  }
}

const sentence = (text) => {
  const t = String(text).trim();
  return (t.charAt(0).toUpperCase() + t.slice(1)).replace(/[^.!?]$/, '$&.');
};

// fileName: the file the run read, null for the text of the input field.
function describeError(err, fileName) {
  const name = fileName ?? 'текст из поля ввода';
  if (err instanceof ListsError) {
    // A fetch that failed offline says so in the browser's own words, in English.
    const why = /fetch|network|load failed/i.test(err.message)
      ? 'нет связи с сервером страницы, а анализатор ещё не сохранён в браузере; откройте страницу, когда сеть появится'
      : err.message.replace(/[.\s]+$/, '');
    return err.own
      ? `Ваши списки слов не приняты: ${why}. Выберите исправленные списки или вернитесь к поставляемым.`
      : `Анализатор не загрузился: ${why}.`;
  }
  // The engine's reasons for a file it does not read (orna-cli's) name the
  // file themselves.
  if (err && err.name === 'TextReadError') return sentence(err.message);
  const message = err && err.message ? err.message : String(err);
  return `Анализ ${fileName ? 'файла ' + name : 'текста'} не выполнен: ${message}`;
}
