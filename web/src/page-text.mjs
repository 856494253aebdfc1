// The page's small texts and counts: the length of a typed text as a run
// counts it, sizes and seconds as the page writes them, the engine's dialogs
// laid out whole, and whether a phone is likely to hold a run on a text.
// No DOM here, so that node's tests can take it.

// The shortest text a run takes, in bytes of Windows-1251 (the input checks).
export const MIN_TEXT_BYTES = 5000;

// What a typed text comes to in the run: one byte a character of
// Windows-1251 (a pair of surrogates is one '?'), every line break CR LF.
export function textBytes(text) {
  let n = text.length;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    if (c === 0x0a && (i === 0 || text.charCodeAt(i - 1) !== 0x0d))
      ++n; // LF alone becomes CR LF
    else if (c === 0x0d && text.charCodeAt(i + 1) !== 0x0a)
      ++n; // CR alone too
    else if (c >= 0xd800 && c <= 0xdbff && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) --n;
  }
  return n;
}

// Sizes in the units orna-cli and the desktop write them (КиБ, МиБ), with a
// decimal comma.
export function formatSize(bytes) {
  const one = (v) => v.toLocaleString('ru-RU', { maximumFractionDigits: 1 });
  if (bytes < 1024) return `${bytes.toLocaleString('ru-RU')} Б`;
  if (bytes < 1024 * 1024) return `${one(bytes / 1024)} КиБ`;
  return `${one(bytes / 1024 / 1024)} МиБ`;
}

// Seconds with a decimal comma: hundredths under a second, never "0,00".
export function formatSeconds(s) {
  if (s < 0.01) return '0,01';
  return s.toFixed(s < 1 ? 2 : 1).replace('.', ',');
}

// A dialog of the run as the page lays it out: its caption as a heading
// unless its text begins with the same word (as «Результат» does «Результат
// анализа…», «Ошибка» «Ошибка анализатора…»), then its lines. The
// unclassified-result dialog has four labels, and the run's record holds
// its caption and the first, which ends with «Возможные причины: »:
// unclassified (the engine's unclassifiedDialog: that first label's text and
// the three reasons) puts the reasons after it, as the dialog shows them.
export function dialogParts({ caption, text }, unclassified) {
  const firstWord = (t) => (t.trim().split(/[\s:.,]/)[0] || '').toLowerCase();
  const heading = caption && firstWord(text) !== firstWord(caption) ? caption : '';
  const lines = text.split(/\r\n|\n/);
  if (unclassified && text.startsWith(unclassified.text.trimEnd())) lines.push(...unclassified.reasons);
  return { heading, lines };
}

// What a run with its explanation adds to the tab, in times the text: the
// engine's heap for the run and the explanation of a large text, and the
// page's share, for a run after another (15 times an 8 MiB text, 8.5 times
// a 32 MiB one, rounded up; bench/README.md, «The page's memory, fourth round»).
export const RUN_MEMORY_FACTOR = 16;

// Whether a run on a text of this many bytes may not fit in the device's
// memory: a phone's browser gives a tab a quarter of its memory at best.
// navigator.deviceMemory (Chromium's, in GiB, 8 at most) tells where it is
// known; elsewhere a touch screen is taken for a phone of 2 GiB.
export function phoneMayNotHold(
  bytes,
  nav = globalThis.navigator,
  coarse = globalThis.matchMedia?.('(pointer: coarse)').matches,
) {
  const gib = nav?.deviceMemory ?? (coarse ? 2 : 0);
  if (!gib || gib >= 8) return false;
  return bytes * RUN_MEMORY_FACTOR > (gib * 1024 ** 3) / 4;
}

// The fields of one CSV line as the engine writes it: ";" between fields, a
// field with ";", a quote or a line break in quotes, its quotes doubled.
export function csvFields(line) {
  const fields = [];
  let i = 0;
  const s = line.replace(/\r\n$/, '');
  while (i <= s.length) {
    if (s[i] === '"') {
      let value = '';
      ++i;
      while (i < s.length) {
        if (s[i] === '"' && s[i + 1] === '"') {
          value += '"';
          i += 2;
        } else if (s[i] === '"') {
          ++i;
          break;
        } else value += s[i++];
      }
      fields.push(value);
      ++i; // the ";" after it
    } else {
      const end = s.indexOf(';', i);
      fields.push(s.slice(i, end < 0 ? s.length : end));
      i = end < 0 ? s.length + 1 : end + 1;
    }
  }
  return fields;
}
