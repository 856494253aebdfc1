// The page's worker: reads a dropped document, runs the engine and sends the
// result back, so that a long text or a large document never freezes the page.
// The engine and its lists are made once and kept while the lists stay the same.
import { createAnalyser, loadListsFromUrl, decodePlainText, detectCyrillicEncoding } from './analyser.mjs';
import { extractDocument, DocumentError, MAX_BYTES } from './documents.mjs';
import { runText, packMarks } from './page-run.mjs';

let shipped = null;     // a promise of the lists that came with the page, fetched once
let analyser = null;    // a promise of the analyser
let analyserKey;        // which lists it was made with

// key names the lists: null for the shipped ones, else the user's choice.
// Promises are kept, so that a run that comes while the page still warms
// up waits for the same analyser instead of making a second one.
function analyserFor(userLists, key, listsFolder) {
  if (!shipped) shipped = loadListsFromUrl(new URL('./lists/', self.location.href).href);
  if (analyser && analyserKey === key) return analyser;
  analyserKey = key;
  analyser = shipped.then((shippedLists) => {
    // The user's own lists replace the shipped ones of the same name; a list
    // they did not choose is still the shipped one.
    const lists = new Map(shippedLists);
    if (userLists) {
      const byLower = new Map([...shippedLists.keys()].map((name) => [name.toLowerCase(), name]));
      for (const [name, bytes] of userLists) lists.set(byLower.get(name.toLowerCase()) || name, bytes);
    }
    // The engine's module and its .wasm lie in engine/ beside this worker.
    // A folder the user chose is named in the messages about its lists.
    return createAnalyser({ lists, listsFolder, engineUrl: new URL('./engine/orna-engine.mjs', self.location.href).href });
  });
  // A failed start is not kept: the next run tries again.
  analyser.catch(() => {
    if (analyserKey === key) analyser = null;
    shipped = null;
  });
  return analyser;
}

// pdf.js runs inside this worker rather than in one of its own: its worker
// module is loaded into this thread the first time a PDF comes.
let pdfjs = null;
function loadPdfjs() {
  if (!pdfjs) {
    pdfjs = Promise.all([import('pdfjs-dist/build/pdf.mjs'), import('pdfjs-dist/build/pdf.worker.mjs')]).then(([lib, worker]) => {
      globalThis.pdfjsWorker = worker;
      return lib;
    });
    pdfjs.catch(() => { pdfjs = null; });
  }
  return pdfjs;
}

self.addEventListener('message', async (e) => {
  const m = e.data;
  if (m.type === 'warm') {
    // Everything a run may need is fetched while the page opens, so that a
    // page once loaded keeps working offline. A failure here shows at the run.
    analyserFor(null, null).then(loadPdfjs).catch(() => {});
    return;
  }
  if (m.type !== 'run') return;
  const id = m.id;
  const progress = (value, status) => self.postMessage({ type: 'progress', id, value, status });
  try {
    progress(2, 'загружается анализатор…');
    let engine;
    try {
      engine = await analyserFor(m.lists, m.listsKey ?? null, m.listsFolder || undefined);
    } catch (err) {
      throw new ListsError(err && err.message ? err.message : String(err), !!m.lists);
    }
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
      explain: true,
      packMarks: true,
      onProtocolLine: (message, stamp) => stamps.push(stamp),
      // The engine gives the share of the run done, 0 to 1.
      onProgress: (fraction) => progress(Math.max(5, Math.min(90, Math.round(fraction * 90))), 'анализ…'),
      onVerdict: (shown) => {
        const seconds = (performance.now() - started) / 1000;
        self.postMessage({ type: 'result', id, ...shown, stamps, seconds, warning: shown.warning ? sentence(shown.warning) : null });
        progress(92, 'готовится разбор текста…');
      },
    };
    let run;
    if (m.input.kind === 'file') {
      const { name, bytes } = m.input;
      if (bytes.length > MAX_BYTES) throw new DocumentError('файл больше 128 МиБ, такой текст не загружается', { tooLarge: true });
      progress(3, `читается ${name}…`);
      const needsPdf = bytes.length > 4 && bytes[0] === 0x25 && bytes[1] === 0x50 && bytes[2] === 0x44 && bytes[3] === 0x46;
      const doc = await extractDocument(bytes, {
        pdfjs: needsPdf ? await loadPdfjs() : null,
        detect: detectCyrillicEncoding,
        readRtf: (rtf) => engine.readRtf(rtf),
      });
      run = await runText(engine, { name, bytes, doc, decodePlainText, options });
    } else {
      run = await runText(engine, { text: m.input.text, options });
    }
    const explained = run.result;
    const given = explained.explain?.marks;
    const { buffers, ...marks } = given && !Array.isArray(given)
      ? { ...given, buffers: [given.starts.buffer, given.lengths.buffer, given.kinds.buffer, given.groupIds.buffer] }
      : packMarks(given || []);
    const explain = explained.explain ? { ...explained.explain, marks } : null;
    const total = (performance.now() - started) / 1000;
    // explainSeconds: the engine's whole explained run, as orna-cli --explain makes it.
    self.postMessage({ type: 'explain', id, explain, text: run.view(), explainSeconds: run.engineSeconds, seconds: total }, buffers);
  } catch (err) {
    self.postMessage({ type: 'error', id, message: describeError(err, m.input) });
  }
});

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

function describeError(err, input) {
  const name = input.kind === 'file' ? input.name : 'текст из поля ввода';
  if (err instanceof DocumentError) return `Не удалось прочитать ${name}: ${err.message.replace(/[.\s]+$/, '')}.`;
  if (err instanceof ListsError) {
    const why = err.message.replace(/[.\s]+$/, '');
    return err.own ? `Ваши списки слов не приняты: ${why}. Выберите исправленные списки или вернитесь к поставляемым.`
      : `Анализатор не загрузился: ${why}. Обновите страницу.`;
  }
  // The analyser's own reasons for a text it does not read (a NUL byte, too
  // large) name the file themselves.
  if (err && err.name === 'TextReadError') return sentence(err.message);
  const message = err && err.message ? err.message : String(err);
  return `Анализ ${input.kind === 'file' ? 'файла ' + name : 'текста'} не выполнен: ${message}`;
}
