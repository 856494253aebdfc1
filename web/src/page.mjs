// The page: collects a text (typed, pasted, chosen or dropped), hands it to
// the worker that runs the engine, and shows what the run gave: the verdict,
// the protocol, the summary of both criteria, the text with its marks and the
// style profile. The page itself never blocks on a run: reading documents and
// the analysis both happen in the worker.
import { drawSummaryChart, drawProfileChart } from './page-charts.mjs';
import { renderMarkedText, MARK_KINDS } from './page-marks.mjs';

const $ = (id) => document.getElementById(id);

// A file larger than this is not read, as in the desktop program.
const MAX_FILE_BYTES = 128 * 1024 * 1024;
const LIST_NAME = /\.qlv$/i;

const state = {
  file: null,          // { name, bytes } chosen or dropped, until the text area is edited
  lists: null,         // Map name → Uint8Array of the user's own lists, or null for the shipped ones
  running: false,
  lastResult: null,
  runId: 0,
};

const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
worker.addEventListener('message', (e) => onWorkerMessage(e.data));
worker.postMessage({ type: 'warm' });
worker.addEventListener('error', (e) => {
  // A worker that failed to start (or died) leaves no run behind.
  finishRun();
  showMessage('Анализатор не запустился: ' + (e.message || 'ошибка загрузки модуля анализа') + '. Обновите страницу.');
});

// --- Input -------------------------------------------------------------------

function showMessage(text, kind = 'error') {
  const box = $('message');
  box.textContent = text;
  box.dataset.kind = kind;
  box.hidden = !text;
}

function setSource(file) {
  state.file = file;
  $('source').textContent = file
    ? `Файл: ${file.name} (${formatSize(file.bytes.length)})`
    : 'Текст, документ Word или OpenDocument, книга FB2 или EPUB, PDF, веб-страница';
  $('clear-file').hidden = !file;
  $('drop-zone').classList.toggle('has-file', !!file);
}

function formatSize(bytes) {
  if (bytes < 1024) return `${bytes} Б`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1).replace('.', ',')} КиБ`;
  return `${(bytes / 1024 / 1024).toFixed(1).replace('.', ',')} МиБ`;
}

async function takeFile(file) {
  if (!file) return;
  if (file.size > MAX_FILE_BYTES) {
    showMessage(`Файл ${file.name} больше 128 МиБ, такой текст не загружается.`);
    return;
  }
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch {
    showMessage(`Не удалось прочитать файл ${file.name}: браузер не дал его содержимое (файл удалён, перемещён или недоступен).`);
    return;
  }
  if (bytes.length === 0) {
    showMessage(`Файл ${file.name} пуст: анализировать нечего.`);
    return;
  }
  showMessage('');
  setSource({ name: file.name, bytes });
  // The text area shows what will be analysed; a chosen file replaces what
  // was typed only in what the run takes, so nothing typed is lost.
}

$('file').addEventListener('change', (e) => {
  takeFile(e.target.files[0]);
  e.target.value = '';
});
$('clear-file').addEventListener('click', () => setSource(null));
$('text').addEventListener('input', () => {
  if (state.file) setSource(null);
});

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
  takeFile(e.dataTransfer.files[0]);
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
    if (f.size > MAX_FILE_BYTES) {
      showMessage(`Список ${f.name} больше 128 МиБ: списки не заменены.`);
      return;
    }
    try {
      lists.set(f.name.toLowerCase(), new Uint8Array(await f.arrayBuffer()));
    } catch {
      showMessage(`Не удалось прочитать список ${f.name}: списки не заменены.`);
      return;
    }
  }
  state.lists = lists;
  state.listsKey = (state.listsKey || 0) + 1;
  // A folder's name comes with each of its files (its path under the folder).
  state.listsFolder = (chosen[0].webkitRelativePath || '').split('/').slice(0, -1).join('/');
  showMessage('');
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
  state.lists = null;
  $('lists-state').textContent = 'поставляемые со страницей';
  $('lists-reset').hidden = true;
});

// --- The run -------------------------------------------------------------------------------

function startRun() {
  if (state.running) return;
  const topic = $('topic').value;
  let input;
  if (state.file) {
    input = { kind: 'file', name: state.file.name, bytes: state.file.bytes };
  } else {
    const text = $('text').value;
    if (!text.trim()) {
      showMessage('Введите или вставьте текст, выберите файл или перетащите его сюда.');
      return;
    }
    input = { kind: 'text', text };
  }
  showMessage('');
  state.running = true;
  state.runId += 1;
  $('run').disabled = true;
  $('progress').hidden = false;
  $('progress').value = 0;
  $('status').textContent = input.kind === 'file' ? `читается ${input.name}…` : 'анализ…';
  // A file's topic comes from its name when the line is left empty, as
  // orna-cli and the folder batch make it; a typed text has only the line.
  const message = {
    type: 'run',
    id: state.runId,
    input,
    topic: input.kind === 'file' && topic === '' ? null : topic,
    lists: state.lists ? [...state.lists] : null,
    listsKey: state.lists ? state.listsKey : null,
    listsFolder: state.lists ? state.listsFolder : null,
  };
  // The file's bytes stay with the page, so a second run can take them again.
  worker.postMessage(message);
}

function finishRun() {
  state.running = false;
  $('run').disabled = false;
  $('progress').hidden = true;
}

$('run').addEventListener('click', startRun);
$('text').addEventListener('keydown', (e) => {
  if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) startRun();
});

function onWorkerMessage(m) {
  if (m.id !== state.runId) return;
  switch (m.type) {
    case 'progress':
      $('progress').value = m.value;
      if (m.status) $('status').textContent = m.status;
      break;
    case 'error':
      finishRun();
      $('status').textContent = 'готов';
      showMessage(m.message);
      break;
    case 'result':
      // The verdict, protocol and summary; the marks and profile follow.
      $('status').textContent = `вердикт за ${seconds(m.seconds)} с, готовится разбор текста…`;
      $('status').dataset.seconds = String(m.seconds);
      $('status').dataset.engineSeconds = String(m.engineSeconds);
      if (m.warning) showMessage(m.warning, 'warning');
      showResult(m);
      break;
    case 'explain':
      finishRun();
      $('status').textContent = `готово за ${seconds(m.seconds)} с`;
      $('status').dataset.explainSeconds = String(m.explainSeconds);
      showExplanation(m.explain, m.text);
      break;
  }
}

const seconds = (s) => s.toFixed(s < 1 ? 2 : 1).replace('.', ',');

// --- Results -------------------------------------------------------------------------------

const VERDICTS = {
  free: 'Вердикт: художественный либо публицистический стиль (свободные книжные стили)',
  formal: 'Вердикт: научный либо официально-деловой стиль (формальные книжные стили)',
  unclassified: 'Вердикт: текст не удалось однозначно классифицировать',
};

function verdictLine(r) {
  if (r.verdict && VERDICTS[r.verdict]) return `${VERDICTS[r.verdict]}, шаг ${r.decided_at}`;
  return 'Анализ остановлен: ' + (r.stopped || '').trim();
}

function showResult(m) {
  const r = m.result;
  state.lastResult = r;
  $('results').hidden = false;
  const verdict = $('verdict');
  verdict.textContent = verdictLine(r);
  verdict.dataset.verdict = r.verdict ?? 'stopped';
  const formats = { txt: 'текст', docx: 'документ Word', odt: 'документ OpenDocument', pdf: 'PDF', fb2: 'книга FB2', epub: 'книга EPUB', html: 'веб-страница' };
  const source = m.source.name
    ? `${m.source.name} — ${formats[r.format] || r.format || 'текст'}${r.encoding ? ', ' + r.encoding.toUpperCase() : ''}`
    : 'текст из поля ввода';
  const topic = (r.topic || '').trim();
  $('verdict-path').textContent = `Текст: ${source}. ${topic ? `Тема: «${topic}».` : 'Тема не задана.'}`;

  const dialogs = $('dialogs');
  dialogs.replaceChildren();
  for (const d of r.dialogs || []) {
    const li = document.createElement('li');
    const caption = document.createElement('strong');
    caption.textContent = d.caption + ': ';
    li.append(caption, d.text);
    dialogs.append(li);
  }

  // Each line as the desktop's protocol window shows it: its stamp, then
  // the engine's text.
  state.stamps = r.protocol.map((line, i) => m.stamps?.[i] ?? '');
  const protocol = $('protocol');
  protocol.replaceChildren(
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
  $('results').scrollIntoView({ behavior: 'smooth', block: 'start' });
}

function showExplanation(explain, text) {
  const r = state.lastResult;
  if (!r || !explain) return;
  r.explain = explain;
  drawProfileChart($('profile-chart'), r);
  renderMarkedText({
    container: $('marked-text'),
    legend: $('legend'),
    note: $('marks-note'),
    more: $('more-text'),
    text,
    explain,
    stopped: !r.verdict,
  });
}

// The desktop saves the protocol, stamps and all, as Windows-1251 with
// CR LF; a browser saves
// for any machine, phones included, so the page writes UTF-8 with a
// byte-order mark (which Windows' Notepad and every browser take as UTF-8)
// and keeps the CR LF line ends. The name is the one the desktop proposes
// first: log, three dashes and the moment of saving with dashes between.
function saveProtocol() {
  const r = state.lastResult;
  if (!r) return;
  const now = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  const stamp = `${pad(now.getDate())}-${pad(now.getMonth() + 1)}-${now.getFullYear()}-${now.getHours()}-${pad(now.getMinutes())}-${pad(now.getSeconds())}`;
  const body = r.protocol.map((line, i) => (state.stamps[i] || '') + line + '\r\n').join('');
  const blob = new Blob(['\uFEFF', body], { type: 'text/plain;charset=utf-8' });
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = `log---${stamp}.txt`;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}
$('save-protocol').addEventListener('click', saveProtocol);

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
