// Plain text as orna-cli's reader takes it, with the platform's own decoders:
// a byte-order mark decides first, an encoding the user chose comes next,
// then valid UTF-8, and only bytes that are not UTF-8 go to the statistics,
// which leave them as Windows-1251 unless sure of another Cyrillic code page.
// What the engine gets is what orna-cli hands its run: Windows-1251 (or
// ASCII) bytes as they lie in the file, or UTF-8 that the engine's own codec
// turns into Windows-1251 with a '?' for every character it cannot hold.

// How the bytes given to the engine are to be read (web/engine/web_analyser.cpp).
export const TEXT_BYTES_CP1251 = 0;
export const TEXT_BYTES_UTF8 = 1;

// The largest file and the largest text the analyser takes, as natively.
export const MAX_TEXT_BYTES = 128 * 1024 * 1024;

// The detector looks at the start of a file only; no more of it is handed
// to the engine.
const DETECTION_SAMPLE_BYTES = 64 * 1024;

// The encodings a user may choose, by the names orna-cli prints, with the
// platform decoder's label for each.
const DECODER_LABELS = new Map([
  ['windows-1251', 'windows-1251'],
  ['utf-8', 'utf-8'],
  ['utf-16le', 'utf-16le'],
  ['utf-16be', 'utf-16be'],
  ['koi8-r', 'koi8-r'],
  ['koi8-u', 'koi8-u'],
  ['cp866', 'ibm866'],
  ['maccyrillic', 'x-mac-cyrillic'],
  ['iso-8859-5', 'iso-8859-5'],
]);

export const KNOWN_ENCODINGS = [...DECODER_LABELS.keys()];

// A failure to read a text, with its message in Russian (the file named as
// the caller names it) and its kind: 'binary', 'tooLarge', 'document'.
export class TextReadError extends Error {
  constructor(kind, message) {
    super(message);
    this.name = 'TextReadError';
    this.kind = kind;
  }
}

export function binaryMessage(fileName) {
  return `файл не похож на текст (в нём есть нулевые байты): ${fileName}`;
}

export function tooLargeMessage(fileName) {
  return `файл слишком велик (больше 128 МиБ): ${fileName}`;
}

function startsWith(bytes, prefix) {
  if (bytes.length < prefix.length) return false;
  for (let i = 0; i < prefix.length; i++) if (bytes[i] !== prefix[i]) return false;
  return true;
}

const ascii = (text) => [...text].map((c) => c.charCodeAt(0));

// What the bytes are, found from the bytes as orna-cli's reader table finds
// it (never from the name): 'pdf', 'rtf', 'doc', 'zip' (a Word, OpenDocument,
// EPUB or zipped FB2 document, or a bare archive), 'fb2', 'html', or 'txt'.
export function sniffFormat(bytes) {
  if (startsWith(bytes, ascii('%PDF-'))) return 'pdf';
  if (startsWith(bytes, ascii('{\\rtf'))) return 'rtf';
  if (startsWith(bytes, [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1])) return 'doc';
  if (startsWith(bytes, [0x50, 0x4b, 3, 4]) || startsWith(bytes, [0x50, 0x4b, 5, 6])) return 'zip';
  // The markup formats: the first bytes in lower case, after a byte-order
  // mark and white space, when they begin with '<'.
  let i = startsWith(bytes, [0xef, 0xbb, 0xbf]) ? 3 : 0;
  while (i < bytes.length && (bytes[i] === 0x20 || (bytes[i] >= 0x09 && bytes[i] <= 0x0d))) i++;
  if (i < bytes.length && bytes[i] === 0x3c) {
    const head = new TextDecoder('latin1').decode(bytes.subarray(i, i + 2048)).toLowerCase();
    if (head.includes('<fictionbook')) return 'fb2';
    if (head.includes('<html') || head.includes('<!doctype html')) return 'html';
  }
  return 'txt';
}

function hasNul(bytes) {
  return bytes.indexOf(0) !== -1;
}

function hasNonAscii(bytes) {
  for (let i = 0; i < bytes.length; i++) if (bytes[i] >= 0x80) return true;
  return false;
}

function isValidUtf8(bytes) {
  try {
    new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
    return true;
  } catch {
    return false;
  }
}

// Decodes a single-byte code page. The platform's Mac Cyrillic is the later
// form with the euro sign at 0xFF, where the C library's (and so orna-cli's)
// has the currency sign; nothing else of the five pages differs.
function decodeCodePage(bytes, encoding) {
  const text = new TextDecoder(DECODER_LABELS.get(encoding)).decode(bytes);
  return encoding === 'maccyrillic' ? text.replaceAll('\u20ac', '\u00a4') : text;
}

// The Cyrillic code page of bytes that are not UTF-8 is found by the
// engine's own detector (platform/cyrillic_detector, the one orna-cli reads
// with), which an analyser hands over here when it has loaded the engine.
let codePageDetector = null;

export function useCodePageDetector(detect) {
  codePageDetector = detect;
}

// 'koi8-r', 'cp866', 'maccyrillic', 'iso-8859-5', or 'windows-1251' whenever
// unsure. Only the start of a file is looked at.
export function detectCyrillicEncoding(bytes) {
  if (!codePageDetector) throw new Error('анализатор ещё не загружен: кодировку текста определить нечем');
  return codePageDetector(bytes.subarray(0, DETECTION_SAMPLE_BYTES));
}

// Whether a code point is a letter of some script, as orna-cli counts the
// letters a text lost to Windows-1251.
function isLetter(c) {
  if (c < 0x80) return (c | 0x20) >= 0x61 && (c | 0x20) <= 0x7a;
  if (c < 0xc0) return c === 0xaa || c === 0xb5 || c === 0xba;
  if (c <= 0x24f) return c !== 0xd7 && c !== 0xf7;
  return (
    (c >= 0x370 && c <= 0x3ff && c !== 0x37e && c !== 0x387) ||
    (c >= 0x400 && c <= 0x52f && (c < 0x482 || c > 0x489)) ||
    (c >= 0x531 && c <= 0x587) ||
    (c >= 0x5d0 && c <= 0x5ea) ||
    (c >= 0x620 && c <= 0x64a) ||
    (c >= 0x10a0 && c <= 0x10ff) ||
    (c >= 0x1e00 && c <= 0x1fff) ||
    (c >= 0x3041 && c <= 0x30ff) ||
    (c >= 0x3400 && c <= 0x9fff) ||
    (c >= 0xac00 && c <= 0xd7a3)
  );
}

let cp1251CodePoints;
function inCp1251(c) {
  if (c < 0x80) return true;
  if (!cp1251CodePoints) {
    const high = new Uint8Array(128).map((_, i) => 0x80 + i);
    cp1251CodePoints = new Set([...new TextDecoder('windows-1251').decode(high)].map((ch) => ch.codePointAt(0)));
  }
  return cp1251CodePoints.has(c);
}

// The warning orna-cli gives on standard error for a text that lost more than
// one in a hundred of its letters to Windows-1251 (each became '?'), or ''.
export function lostLettersWarning(text, fileName) {
  let letters = 0;
  let lost = 0;
  for (const ch of text) {
    const c = ch.codePointAt(0);
    if (!isLetter(c)) continue;
    letters++;
    if (!inCp1251(c)) lost++;
  }
  return lostLettersMessage(lost, letters, fileName);
}

// The same warning for letters a reader counted: lost of letters.
export function lostLettersMessage(lost, letters, fileName) {
  if (letters === 0 || lost * 100 <= letters) return '';
  const percent = Math.max(1, Math.floor((lost * 100 + Math.floor(letters / 2)) / letters));
  return `в тексте ${fileName} ${lost} из ${letters} букв (около ${percent} %) не помещаются в кодировку Windows-1251 и заменены знаком «?»: анализ будет неточным`;
}

// Every spelling of the encodings the readers know, as documents::
// CanonicalEncodingName lists them: the ones a user may choose, and the
// Western ones a document may declare.
const ENCODING_ALIASES = {
  windows1251: 'windows-1251',
  cp1251: 'windows-1251',
  win1251: 'windows-1251',
  xcp1251: 'windows-1251',
  utf8: 'utf-8',
  utf16le: 'utf-16le',
  utf16be: 'utf-16be',
  utf16: 'utf-16le',
  unicode: 'utf-16le',
  koi8r: 'koi8-r',
  koi8: 'koi8-r',
  koi8u: 'koi8-u',
  cp866: 'cp866',
  ibm866: 'cp866',
  866: 'cp866',
  maccyrillic: 'maccyrillic',
  xmaccyrillic: 'maccyrillic',
  macintoshcyrillic: 'maccyrillic',
  iso88595: 'iso-8859-5',
  windows1252: 'windows-1252',
  cp1252: 'windows-1252',
  iso88591: 'iso-8859-1',
  latin1: 'iso-8859-1',
  windows1250: 'windows-1250',
  cp1250: 'windows-1250',
};

// The canonical name of any encoding the readers know (case, '-', '_' and
// spaces do not matter), or '' for another: what a document's declaration
// is read with.
export function documentEncodingName(name) {
  return ENCODING_ALIASES[String(name).toLowerCase().replace(/[-_ ]/g, '')] ?? '';
}

// The canonical name of an encoding a user may choose (as orna-cli's
// --encoding takes it), or '' when it is not one of KNOWN_ENCODINGS.
export function canonicalEncodingName(name) {
  const canonical = documentEncodingName(name);
  return DECODER_LABELS.has(canonical) ? canonical : '';
}

// Reads the bytes of a plain-text file as orna-cli does. Returns
//   text      the text as a person reads it (a JavaScript string, line
//             breaks as in the file), for showing;
//   encoding  what the text was read as ('ascii' for bytes without any
//             above 0x7F, which orna-cli reports as 'windows-1251');
//   engineBytes, textBytes  what the engine takes (see the top of this file).
// options.encoding: an encoding the user chose, one of KNOWN_ENCODINGS.
// Throws TextReadError for bytes a text cannot hold (a NUL) and for a file
// above 128 MiB.
export function decodePlainText(bytes, { encoding: chosen = '', fileName = '' } = {}) {
  if (bytes.length > MAX_TEXT_BYTES) throw new TextReadError('tooLarge', tooLargeMessage(fileName));
  const binary = () => new TextReadError('binary', binaryMessage(fileName));
  const unicode = (text, encoding) => {
    if (text.includes('\0')) throw binary();
    return { text, encoding, engineBytes: new TextEncoder().encode(text), textBytes: TEXT_BYTES_UTF8 };
  };
  const utf8 = (body, encoding) => {
    if (hasNul(bytes)) throw binary();
    // The engine decodes these bytes itself, invalid sequences and all, as
    // orna-cli's reader does after a byte-order mark.
    return {
      text: new TextDecoder('utf-8', { ignoreBOM: true }).decode(body),
      encoding,
      engineBytes: body,
      textBytes: TEXT_BYTES_UTF8,
    };
  };
  // The engine takes these bytes as they are; the text for showing is only
  // decoded when asked for.
  const cp1251 = (encoding) => ({
    get text() {
      return new TextDecoder('windows-1251').decode(bytes);
    },
    encoding,
    engineBytes: bytes,
    textBytes: TEXT_BYTES_CP1251,
  });

  if (startsWith(bytes, [0xff, 0xfe]) || startsWith(bytes, [0xfe, 0xff])) {
    const encoding = bytes[0] === 0xfe ? 'utf-16be' : 'utf-16le';
    return unicode(new TextDecoder(encoding, { ignoreBOM: true }).decode(bytes.subarray(2)), encoding);
  }
  if (startsWith(bytes, [0xef, 0xbb, 0xbf]) && (chosen === '' || chosen === 'utf-8'))
    return utf8(bytes.subarray(3), 'utf-8');
  if (chosen !== '' && chosen !== 'windows-1251') {
    if (!DECODER_LABELS.has(chosen)) throw new RangeError(`неизвестная кодировка: ${chosen}`);
    if (chosen === 'utf-16le' || chosen === 'utf-16be')
      return unicode(new TextDecoder(chosen, { ignoreBOM: true }).decode(bytes), chosen);
    if (hasNul(bytes)) throw binary();
    if (chosen === 'utf-8') return utf8(bytes, 'utf-8');
    return unicode(decodeCodePage(bytes, chosen), chosen);
  }
  if (hasNul(bytes)) throw binary();
  if (chosen !== '') return cp1251('windows-1251');
  if (!hasNonAscii(bytes)) return cp1251('ascii');
  if (isValidUtf8(bytes)) return utf8(bytes, 'utf-8');
  const detected = detectCyrillicEncoding(bytes);
  if (detected === 'windows-1251') return cp1251(detected);
  return unicode(decodeCodePage(bytes, detected), detected);
}
