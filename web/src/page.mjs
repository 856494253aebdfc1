// The page: collects a text (typed, pasted, chosen or dropped) or many files,
// hands them to the worker that runs the engine, and shows what the run gave:
// the verdict with the engine's dialogs, the summary of the run's steps, the
// protocol, the style profile and the text with its marks; for many files the
// results table and its CSV. The page itself never blocks on a run: reading
// documents and the analysis both happen in the worker, which a cancelled run
// takes with it.
import { drawSummaryChart, drawProfileChart, count } from './page-charts.mjs';
import { renderMarkedText, MARK_KINDS } from './page-marks.mjs';
import {
  MIN_TEXT_BYTES,
  textBytes,
  dialogParts,
  formatSize,
  formatSeconds,
  phoneMayNotHold,
  csvFields,
  RUN_MEMORY_FACTOR,
} from './page-text.mjs';

const $ = (id) => document.getElementById(id);

const LIST_NAME = /\.qlv$/i;
// What a folder gives that the analyser reads; the rest of it is left out.
const TEXT_NAME = /\.(txt|text|docx|odt|rtf|epub|fb2|zip|pdf|html?|xhtml)$/i;

const state = {
  files: [], // the File objects chosen or dropped, until the text area is edited
  lists: null, // Map name → Uint8Array of the user's own lists, or null for the shipped ones
  listsKey: 0,
  listsFolder: '',
  running: null, // 'run' or 'batch' while one goes on
  lastResult: null,
  runId: 0,
  clickedAt: 0, // performance.now() of the click that started the run
  marked: null, // what renderMarkedText gave for the last run
  // What the engine knows, from the worker once its engine has started: the
  // largest text, the names of formats, verdicts and marks (engineFacts).
  facts: null,
  batch: null, // { header, rows: [{ name, csv?, ... }] }
};

// --- The worker ------------------------------------------------------------------

let worker = null;
function startWorker() {
  worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
  worker.addEventListener('message', (e) => onWorkerMessage(e.data));
  worker.addEventListener('error', (e) => {
    // A worker that failed to start (or died) leaves no run behind.
    finishRun();
    showMessage(
      'Анализатор не запустился: ' + (e.message || 'ошибка загрузки модуля анализа') + '. Обновите страницу.',
    );
  });
  // A worker made while the service worker controls the page has its
  // requests served from the cache, offline too.
  worker.postMessage({ type: 'warm', cached: Boolean(navigator.serviceWorker?.controller) });
}
startWorker();

// The worker that runs the next text: a fresh one when the last went.
function readyWorker() {
  if (!worker) startWorker();
  return worker;
}

// A run on a large text leaves its worker holding what it took: the engine's
// heap, which never shrinks, and the garbage of its JavaScript, which the
// browser collects when it pleases. Once such a run's result is here the
// worker goes, with all of that, before the page draws the marked text; a
// fresh one starts when the result is drawn (its engine's code from the
// browser's cache).
const LARGE_RUN_BYTES = 1024 * 1024;
function retireWorker() {
  worker.terminate();
  worker = null;
  afterFrame(readyWorker);
}

// A PDF's reading in the worker has the seconds the worker names (the
// engine's budget): past them the worker is ended as a cancel ends it, the file is refused with the
// reason, and a batch goes on from the next file in a fresh worker.
let readingWatch = null;
function watchReading(m) {
  clearTimeout(readingWatch);
  readingWatch = setTimeout(() => readingOverran(m), m.seconds * 1000);
}
function stopWatchingReading() {
  clearTimeout(readingWatch);
  readingWatch = null;
}
function readingOverran(m) {
  readingWatch = null;
  if (!state.running || m.id !== state.runId) return;
  const message = m.message;
  worker?.terminate();
  startWorker();
  if (state.running === 'batch' && state.batch?.request) {
    addBatchRow({ index: m.index, error: message });
    const { files, request } = state.batch;
    if (m.index + 1 >= files.length) {
      finishRun();
      finishBatch();
      return;
    }
    worker.postMessage({ ...request, files: files.slice(m.index + 1), first: m.index + 1, total: files.length });
    return;
  }
  state.runId += 1;
  finishRun();
  $('status').textContent = 'готов';
  showMessage(message);
}

// The engine's run cannot be stopped half-way inside its worker: the worker
// goes, and a fresh one (its engine from the browser's cache) takes its place.
function cancelRun(quiet = false) {
  if (!state.running) return;
  worker?.terminate();
  state.runId += 1;
  finishRun();
  startWorker();
  if (!quiet) {
    $('status').textContent = 'анализ отменён';
    $('run').focus();
  }
}
$('cancel').addEventListener('click', () => cancelRun());

// The pages of the manual are cached by the service worker with everything
// else, so that the page opens offline once it has been opened.
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}

// --- Input -------------------------------------------------------------------

function showMessage(text, kind = 'error') {
  const box = $('message');
  box.textContent = text;
  box.dataset.kind = kind;
  box.hidden = !text;
}

// Every new input takes away what the last one gave: its results, its
// message, and a run still going on for it.
function clearResults() {
  if (state.running) cancelRun(true);
  state.lastResult = null;
  state.marked?.release();
  state.marked = null;
  $('results').hidden = true;
  $('batch').hidden = true;
  $('verdict').textContent = '';
  $('marked-text').replaceChildren();
  $('summary-chart').replaceChildren();
  $('profile-chart').replaceChildren();
  $('protocol').replaceChildren();
  $('announce').textContent = '';
  delete $('marks-note').dataset.marked;
  showMessage('');
  $('status').textContent = 'готов';
}

const DEFAULT_SOURCE = 'Текст, документ Word, OpenDocument или RTF, книга FB2 или EPUB, PDF, веб-страница';

function setFiles(files) {
  state.files = files;
  const source = $('source');
  if (files.length === 1) source.textContent = `Файл: ${files[0].name} (${formatSize(files[0].size)})`;
  else if (files.length > 1)
    source.textContent = `Файлов: ${count(files.length)} (${formatSize(files.reduce((n, f) => n + f.size, 0))}) — они будут проанализированы по очереди`;
  else source.textContent = DEFAULT_SOURCE;
  $('clear-file').hidden = !files.length;
  $('clear-file').textContent = files.length > 1 ? 'убрать файлы' : 'убрать файл';
  $('drop-zone').classList.toggle('has-file', files.length > 0);
  updateCount();
}

function takeFiles(list, fromFolder = false) {
  let files = [...list];
  if (fromFolder) files = files.filter((f) => TEXT_NAME.test(f.name));
  clearResults();
  if (!files.length) {
    showMessage(fromFolder ? 'В выбранной папке нет текстов и документов, которые читает анализатор.' : '');
    return;
  }
  // A file past the engine's limit is said at once; until the engine has
  // started, the worker says it when the run begins. An empty file is run,
  // and the engine's own warning says there is no text.
  const facts = state.facts;
  const large = facts && files.find((f) => f.size > facts.maxTextBytes);
  if (large && files.length === 1) {
    showMessage(`Файл ${large.name} больше ${facts.maxTextSize}, такой текст не загружается.`);
    return;
  }
  // The files of a folder in the order of their paths, as a listing shows them.
  if (files.length > 1)
    files.sort((a, b) => (a.webkitRelativePath || a.name).localeCompare(b.webkitRelativePath || b.name, 'ru'));
  // The text area keeps what was typed: a chosen file replaces it only in
  // what the run takes, so nothing typed is lost.
  setFiles(files);
}

$('file').addEventListener('change', (e) => {
  takeFiles(e.target.files);
  e.target.value = '';
});
$('folder').addEventListener('change', (e) => {
  takeFiles(e.target.files, true);
  e.target.value = '';
});
$('clear-file').addEventListener('click', () => {
  clearResults();
  setFiles([]);
  $('text').focus();
});
$('text').addEventListener('input', () => {
  if (state.files.length) setFiles([]);
  if (state.lastResult || state.batch || state.running) clearResults();
  updateCount();
});
$('encoding').addEventListener('change', () => {
  if (state.lastResult || state.running) clearResults();
});

// The live count of the text against the 5000 bytes a run needs: what the
// text box gives a run, one byte a character of Windows-1251 with CR LF
// line ends. A file's own size is only a hint of its text's length.
function updateCount() {
  const line = $('text-count');
  if (state.files.length) {
    line.textContent =
      state.files.length === 1
        ? `Размер файла: ${formatSize(state.files[0].size)}; текст проверяется при анализе (нужно не меньше ${count(MIN_TEXT_BYTES)} знаков).`
        : `Файлов: ${count(state.files.length)}; каждый проверяется при анализе (нужно не меньше ${count(MIN_TEXT_BYTES)} знаков).`;
    line.dataset.enough = 'unknown';
    return;
  }
  const n = textBytes($('text').value);
  line.dataset.bytes = String(n);
  line.dataset.enough = n >= MIN_TEXT_BYTES ? 'yes' : 'no';
  line.textContent =
    n >= MIN_TEXT_BYTES
      ? `Знаков: ${count(n)} — достаточно (нужно не меньше ${count(MIN_TEXT_BYTES)})`
      : `Знаков: ${count(n)} из нужных ${count(MIN_TEXT_BYTES)}${n ? ` — не хватает ${count(MIN_TEXT_BYTES - n)}` : ''}`;
}
updateCount();

const dropZone = $('drop-zone');
for (const type of ['dragenter', 'dragover']) {
  dropZone.addEventListener(type, (e) => {
    if (![...(e.dataTransfer?.types || [])].includes('Files')) return;
    e.preventDefault();
    dropZone.classList.add('dragging');
  });
}
dropZone.addEventListener('dragleave', () => dropZone.classList.remove('dragging'));
dropZone.addEventListener('drop', (e) => {
  dropZone.classList.remove('dragging');
  if (!e.dataTransfer?.files?.length) return;
  e.preventDefault();
  takeFiles(e.dataTransfer.files);
});
// A file dropped beside the zone would make the browser leave the page and
// everything typed in it.
window.addEventListener('dragover', (e) => e.preventDefault());
window.addEventListener('drop', (e) => e.preventDefault());

// --- The user's own lists ------------------------------------------------------------

async function takeLists(files) {
  const chosen = [...files].filter((f) => LIST_NAME.test(f.name));
  if (!chosen.length) {
    showMessage('Среди выбранных файлов нет списков слов (*.qlv): используются прежние списки.');
    return;
  }
  const lists = new Map();
  for (const f of chosen) {
    if (state.facts && f.size > state.facts.maxTextBytes) {
      showMessage(`Список ${f.name} больше ${state.facts.maxTextSize}: списки не заменены.`);
      return;
    }
    try {
      lists.set(f.name.toLowerCase(), new Uint8Array(await f.arrayBuffer()));
    } catch {
      showMessage(`Не удалось прочитать список ${f.name}: списки не заменены.`);
      return;
    }
  }
  clearResults();
  state.lists = lists;
  state.listsKey += 1;
  // A folder's name comes with each of its files (its path under the folder).
  state.listsFolder = (chosen[0].webkitRelativePath || '').split('/').slice(0, -1).join('/');
  $('lists-state').textContent = `свои (${[...lists.keys()].sort().join(', ')})`;
  $('lists-reset').hidden = false;
}
for (const id of ['lists-folder', 'lists-files']) {
  $(id).addEventListener('change', (e) => {
    takeLists(e.target.files);
    e.target.value = '';
  });
}
$('lists-reset').addEventListener('click', () => {
  clearResults();
  state.lists = null;
  $('lists-state').textContent = 'поставляемые со страницей';
  $('lists-reset').hidden = true;
  $('lists-files').focus();
});

// --- The run -------------------------------------------------------------------------------

function listsOfRun() {
  return {
    lists: state.lists ? [...state.lists] : null,
    listsKey: state.lists ? state.listsKey : null,
    listsFolder: state.lists ? state.listsFolder : null,
  };
}

function beginRun(kind, status) {
  const clickedAt = performance.now();
  clearResults();
  state.running = kind;
  state.runId += 1;
  state.clickedAt = clickedAt;
  $('run').disabled = true;
  $('cancel').hidden = false;
  $('progress').classList.remove('idle');
  $('progress').value = 0;
  $('status').textContent = status;
}

function startRun() {
  if (state.running) return;
  const topic = $('topic').value;
  const encoding = $('encoding').value;
  if (state.files.length > 1) return startBatch(state.files, topic, encoding);
  let input, size;
  if (state.files.length === 1) {
    input = { kind: 'file', file: state.files[0] };
    size = state.files[0].size;
  } else {
    const text = $('text').value;
    if (!text.trim()) {
      clearResults();
      showMessage('Введите или вставьте текст, выберите файл или перетащите его сюда.');
      return;
    }
    input = { kind: 'text', text };
    size = textBytes(text);
  }
  if (
    phoneMayNotHold(size) &&
    !window.confirm(
      `Текст большой (${formatSize(size)}): анализу нужно около ${formatSize(size * RUN_MEMORY_FACTOR)} памяти, и на этом устройстве браузер может закрыть страницу. Продолжить?`,
    )
  )
    return;
  beginRun('run', input.kind === 'file' ? `читается ${input.file.name}…` : 'анализ…');
  // A file's topic comes from its name when the line is left empty, as
  // orna-cli and the folder batch make it; a typed text has only the line.
  readyWorker().postMessage({
    type: 'run',
    id: state.runId,
    input,
    encoding,
    topic: input.kind === 'file' && topic === '' ? null : topic,
    ...listsOfRun(),
  });
}

function finishRun() {
  stopWatchingReading();
  state.running = null;
  $('run').disabled = false;
  $('cancel').hidden = true;
  $('progress').classList.add('idle');
}

$('run').addEventListener('click', startRun);
$('text').addEventListener('keydown', (e) => {
  if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) startRun();
});
$('topic').addEventListener('keydown', (e) => {
  if (e.key === 'Enter' && !e.isComposing) {
    e.preventDefault();
    startRun();
  }
});

// Seconds from the click to the frame that shows what came.
const afterFrame = (then) => requestAnimationFrame(() => setTimeout(then, 0));
const sinceClick = () => (performance.now() - state.clickedAt) / 1000;

function onWorkerMessage(m) {
  if (m.type === 'facts') {
    state.facts = m.facts;
    return;
  }
  if (m.id !== state.runId) return;
  switch (m.type) {
    case 'reading':
      watchReading(m);
      break;
    case 'read':
      stopWatchingReading();
      break;
    case 'progress':
      $('progress').value = m.value;
      if (m.status) $('status').textContent = m.status;
      break;
    case 'error':
      finishRun();
      $('status').textContent = 'готов';
      showMessage(m.message);
      $('message').focus?.();
      break;
    case 'result':
      // The verdict, protocol and summary; the marks and profile follow.
      // orna-cli's warnings on standard error: letters lost to Windows-1251,
      // a text that does not read as Russian prose.
      {
        const warnings = [m.warning, ...(m.result.warnings || [])].filter(Boolean);
        if (warnings.length) showMessage(warnings.join(' '), 'warning');
      }
      showResult(m);
      $('status').dataset.engineSeconds = String(m.engineSeconds);
      afterFrame(() => {
        const s = sinceClick();
        $('status').dataset.seconds = String(s);
        if (state.running) $('status').textContent = `вердикт за ${formatSeconds(s)} с, готовится разбор текста…`;
      });
      break;
    case 'explain':
      finishRun();
      if (m.text && m.text.length >= LARGE_RUN_BYTES) retireWorker();
      $('status').dataset.explainSeconds = String(m.explainSeconds);
      showExplanation(m.explain, m.text);
      afterFrame(() => {
        const s = sinceClick();
        $('status').dataset.totalSeconds = String(s);
        $('status').textContent = `готово за ${formatSeconds(s)} с`;
      });
      break;
    case 'batch-start':
      state.batch.header = m.csvHeader;
      break;
    case 'batch-row':
      addBatchRow(m);
      break;
    case 'batch-done':
      finishRun();
      finishBatch();
      break;
  }
}

// --- Results -------------------------------------------------------------------------------

// The heading and the path through the steps are the desktop summary's
// (the engine's summary of the run); a stopped run names the gate that
// stopped it.
const verdictLine = (r) => r.summary?.verdict_line ?? '';
const formatName = (format) => state.facts?.formatNames?.[format] ?? format;

function showResult(m) {
  const r = m.result;
  state.lastResult = r;
  state.lastSource = m.source;
  $('results').hidden = false;
  const verdict = $('verdict');
  verdict.textContent = verdictLine(r);
  verdict.dataset.verdict = r.verdict ?? 'stopped';
  const source = m.source.name
    ? `${m.source.name} — ${formatName(r.format || 'txt')}${r.encoding ? ', ' + r.encoding.toUpperCase() : ''}`
    : 'текст из поля ввода';
  const topic = (r.topic || '').trim();
  $('verdict-path').textContent = `Текст: ${source}. ${topic ? `Тема: «${topic}».` : 'Тема не задана.'}`;
  $('run-path').textContent = r.summary?.path_line ?? '';
  $('run-path').hidden = !$('run-path').textContent;

  // The engine's dialogs whole, each as its window shows it.
  const dialogs = $('dialogs');
  dialogs.replaceChildren();
  for (const d of r.dialogs || []) {
    const box = document.createElement('div');
    box.className = 'dialog';
    box.dataset.caption = d.caption;
    const parts = dialogParts(d, state.facts?.unclassifiedDialog);
    if (parts.heading) {
      const caption = document.createElement('p');
      caption.className = 'dialog-caption';
      caption.textContent = parts.heading;
      box.append(caption);
    }
    for (const line of parts.lines) {
      const p = document.createElement('p');
      p.textContent = line;
      box.append(p);
    }
    dialogs.append(box);
  }

  // Each line as the desktop's protocol window shows it: its stamp, then
  // the engine's text.
  state.stamps = r.protocol.map((line, i) => m.stamps?.[i] ?? '');
  $('protocol').replaceChildren(
    ...r.protocol.map((line, i) => {
      const li = document.createElement('li');
      const stamp = document.createElement('span');
      stamp.className = 'stamp';
      stamp.textContent = state.stamps[i];
      const text = document.createElement('span');
      text.className = 'line';
      text.textContent = line;
      li.append(stamp, text);
      return li;
    }),
  );

  drawSummaryChart($('summary-chart'), r);
  // The explanation and the text it marks come in a message of their own.
  $('profile-chart').replaceChildren();
  $('marked-text').replaceChildren();
  $('legend').replaceChildren();
  $('more-text').hidden = true;
  $('marks-note').textContent = 'Разбор текста и профиль готовятся…';
  delete $('marks-note').dataset.marked;
  // The verdict said to a screen reader, the focus on it, its first line at
  // the top of the screen (a phone's too).
  $('announce').textContent = verdict.textContent;
  verdict.focus({ preventScroll: true });
  showVerdict();
}

function showVerdict() {
  $('verdict-card').scrollIntoView({ block: 'start' });
}

function showExplanation(explain, text) {
  const r = state.lastResult;
  if (!r || !explain) return;
  r.explain = explain;
  drawProfileChart($('profile-chart'), r);
  state.marked = renderMarkedText({
    container: $('marked-text'),
    legend: $('legend'),
    note: $('marks-note'),
    more: $('more-text'),
    info: $('mark-info'),
    prev: $('prev-mark'),
    next: $('next-mark'),
    text,
    explain,
    stopped: !r.verdict,
    kindWords: state.facts?.markKindWords,
  });
  // Nothing drawn below moves the verdict; the focus stays on it.
  const card = $('verdict-card').getBoundingClientRect();
  if (card.top < 0 || card.top > innerHeight / 2) showVerdict();
}

function download(parts, type, name) {
  const blob = new Blob(parts, { type });
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// The moment of saving as the desktop's proposed protocol name writes it.
function savingStamp() {
  const now = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  return `${pad(now.getDate())}-${pad(now.getMonth() + 1)}-${now.getFullYear()}-${now.getHours()}-${pad(now.getMinutes())}-${pad(now.getSeconds())}`;
}

// The desktop saves the protocol, stamps and all, as Windows-1251 with
// CR LF; a browser saves for any machine, phones included, so the page
// writes UTF-8 with a byte-order mark (which Windows' Notepad and every
// browser take as UTF-8) and keeps the CR LF line ends. The name is the one
// the desktop proposes first: log, three dashes and the moment of saving.
function saveProtocol() {
  const r = state.lastResult;
  if (!r) return;
  const body = r.protocol.map((line, i) => (state.stamps[i] || '') + line + '\r\n').join('');
  download(['\uFEFF', body], 'text/plain;charset=utf-8', `log---${savingStamp()}.txt`);
}
$('save-protocol').addEventListener('click', saveProtocol);

// The whole result as one HTML file that opens anywhere without the page:
// the verdict with its dialogs, the summary with its tables, the protocol,
// the profile and the whole marked text, the page's own styles inside.
async function saveResult() {
  const r = state.lastResult;
  if (!r) return;
  let css = '';
  try {
    css = await (await fetch('styles.css')).text();
  } catch {
    // Without the styles the file still holds every figure.
  }
  const escape = (t) =>
    String(t).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
  const protocol = r.protocol
    .map(
      (line, i) =>
        `<li><span class="stamp">${escape(state.stamps[i] || '')}</span><span class="line">${escape(line)}</span></li>`,
    )
    .join('');
  const head = `<!DOCTYPE html><html lang="ru"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1"><title>${escape($('verdict').textContent)}</title><style>${css}\n.saved .marked-text, .saved .protocol { max-height: none; }</style></head><body class="saved"><main>`;
  const parts = [
    head,
    `<div class="verdict-card">${$('verdict-card').querySelector('h2').outerHTML}${$('verdict-path').outerHTML}${$('run-path').outerHTML}${$('dialogs').outerHTML}</div>`,
    `<section class="panel"><h3>Сводка анализа</h3>${$('summary-chart').innerHTML}</section>`,
    `<div class="panel"><h3>Протокол</h3><ol class="protocol">${protocol}</ol></div>`,
    `<section class="panel"><h3>Профиль стиля вдоль текста</h3>${$('profile-chart').innerHTML}</section>`,
    `<section class="panel"><h3>Разбор текста</h3><div class="legend">${[...$('legend').querySelectorAll('.legend-item')].map((l) => `<span class="legend-item">${l.querySelector('.sample').outerHTML}${escape(l.textContent.replace(/^слово/, ''))}</span>`).join('')}</div><p class="note">${escape($('marks-note').textContent)}</p><div class="marked-text">`,
  ];
  if (state.marked) for (const piece of state.marked.htmlPieces()) parts.push(piece);
  parts.push('</div></section></main></body></html>');
  download(parts, 'text/html;charset=utf-8', `result---${savingStamp()}.html`);
}
$('save-result').addEventListener('click', saveResult);

// Printing takes the whole marked text, not only the part shown.
function printResult() {
  const more = $('more-text');
  let guard = 0;
  while (!more.hidden && guard++ < 1000) more.click();
  window.print();
}
$('print-result').addEventListener('click', printResult);

// --- Many files: the results table -----------------------------------------------

function startBatch(files, topic, encoding) {
  beginRun('batch', `файлов: ${count(files.length)}…`);
  state.batch = { header: '', rows: new Array(files.length), files, done: 0 };
  $('batch').hidden = false;
  $('batch-table').tBodies[0].replaceChildren();
  $('batch-note').textContent =
    `Анализируется ${count(files.length)} файлов; каждая строка появляется, как только её файл проанализирован.`;
  $('save-csv').disabled = true;
  // As in orna-cli --csv: each file's name makes its topic line unless a
  // topic is typed.
  const request = {
    type: 'batch',
    id: state.runId,
    files,
    encoding,
    topic: topic === '' ? null : topic,
    ...listsOfRun(),
  };
  state.batch.request = request;
  readyWorker().postMessage(request);
}

function addBatchRow(m) {
  const batch = state.batch;
  const file = batch.files[m.index];
  batch.rows[m.index] = m;
  batch.done += 1;
  const tr = document.createElement('tr');
  const cell = (text, header = false) => {
    const c = document.createElement(header ? 'th' : 'td');
    if (header) c.scope = 'row';
    c.textContent = text;
    tr.append(c);
    return c;
  };
  cell(file.webkitRelativePath || file.name, true);
  if (m.error) {
    const c = cell(m.error);
    c.colSpan = 8;
    c.className = 'row-error';
    tr.append(document.createElement('td'));
  } else {
    // The cells as the CSV has them: the engine's row, split.
    const cells = csvFields(m.row.csv);
    cells.slice(1).forEach((c) => cell(c));
    const open = document.createElement('button');
    open.type = 'button';
    open.className = 'link-button';
    open.textContent = 'подробно';
    open.setAttribute('aria-label', `Подробный анализ файла ${file.name}`);
    open.addEventListener('click', () => {
      setFiles([file]);
      startRun();
    });
    const td = document.createElement('td');
    td.append(open);
    tr.append(td);
    tr.dataset.verdict = m.row.verdict ?? 'stopped';
  }
  $('batch-table').tBodies[0].append(tr);
}

function finishBatch() {
  const batch = state.batch;
  const rows = batch.rows.filter(Boolean);
  const done = rows.filter((r) => !r.error);
  const tally = {};
  for (const r of done) tally[r.row.verdict ?? 'stopped'] = (tally[r.row.verdict ?? 'stopped'] || 0) + 1;
  const words = state.facts?.verdictWords ?? {};
  const parts = Object.entries(tally).map(([k, n]) => `${words[k] ?? words.stopped ?? k} — ${count(n)}`);
  const failed = rows.length - done.length;
  $('batch-note').textContent =
    `Проанализировано файлов: ${count(done.length)} из ${count(batch.files.length)}${parts.length ? ` (${parts.join(', ')})` : ''}.` +
    (failed
      ? ` Не прочитано: ${count(failed)} — причина в строке файла; в таблицу CSV они не входят, как и у orna-cli.`
      : '');
  $('save-csv').disabled = done.length === 0;
  $('status').textContent = `готово за ${formatSeconds(sinceClick())} с`;
  $('announce').textContent = $('batch-note').textContent;
  $('batch-title').focus({ preventScroll: true });
  $('batch').scrollIntoView({ block: 'start' });
}

// The table's CSV, byte for byte what orna-cli --csv prints for the same
// files: the engine writes both.
function batchCsv() {
  const batch = state.batch;
  return (
    batch.header +
    batch.rows
      .filter((r) => r && !r.error)
      .map((r) => r.row.csv)
      .join('')
  );
}
$('save-csv').addEventListener('click', () => {
  if (!state.batch) return;
  // The CSV's own byte-order mark comes with its header.
  download([new TextEncoder().encode(batchCsv())], 'text/csv;charset=utf-8', `results---${savingStamp()}.csv`);
});

// The charts are drawn at their panels' widths: a turned phone or a resized
// window draws them again.
let drawnWidth = 0;
new ResizeObserver(() => {
  const width = $('summary-chart').clientWidth + $('profile-chart').clientWidth;
  if (!state.lastResult || width === drawnWidth) return;
  drawnWidth = width;
  drawSummaryChart($('summary-chart'), state.lastResult);
  if (state.lastResult.explain) drawProfileChart($('profile-chart'), state.lastResult);
}).observe(document.body);

export { MARK_KINDS };
