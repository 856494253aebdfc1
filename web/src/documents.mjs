// Documents read in the browser (and in node, for the tests): the text a
// paste of a Word, OpenDocument, FB2, EPUB, web page or PDF gives, laid out
// line by line exactly as orna-cli's readers lay it out, so that the page's
// verdict for a document is the one orna-cli gives for the same file. The
// bytes choose the reader, never the name. Plain text is left to the
// analyser's own decoding: extractDocument answers null for it.
//
// XML goes through @xmldom/xmldom rather than the browser's DOMParser: a Web
// Worker has none, and the same parser in node lets the tests compare the
// result with orna-cli without a browser.
import { DOMParser } from '@xmldom/xmldom';
import JSZip from 'jszip';
import { documentEncodingName } from './plain-text.mjs';
import { READ_BUDGETS } from './read-budgets.mjs';

// The largest file, text and expanded archive taken, as in the desktop.
export const MAX_BYTES = 128 * 1024 * 1024;
// An archive with more parts than this is refused without reading them.
const MAX_ZIP_ENTRIES = 100000;

// What reading one document may cost (web/src/read-budgets.mjs).
export { READ_BUDGETS };

// 4000000 as the desktop writes it: "4 000 000".
const spaced = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');

// The markup budget, counted on the text before it is parsed.
function checkMarkupBudget(text, budgets) {
  let tags = 0;
  for (let at = text.indexOf('<'); at >= 0; at = text.indexOf('<', at + 1)) {
    if (++tags > budgets.markupMaxTags)
      refuse(
        `в разметке документа больше ${spaced(budgets.markupMaxTags)} тегов (бюджет разбора): такой документ не читается`,
      );
  }
}

// Attributes of each start tag, counted as the names it holds outside quoted
// values (an unquoted value after " = " counts too: a bound, not a parse).
function checkAttributeBudget(page, budgets) {
  const n = page.length;
  const isAlpha = (c) => (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const isSpaceChar = (c) => c === ' ' || c === '\t' || c === '\n' || c === '\r' || c === '\f' || c === '\v';
  for (let i = page.indexOf('<'); i >= 0 && i < n; i = page.indexOf('<', i)) {
    ++i;
    if (i >= n || !isAlpha(page[i])) continue;
    while (i < n && page[i] !== '>' && page[i] !== '/' && !isSpaceChar(page[i])) ++i;
    let attributes = 0;
    let inName = false;
    while (i < n && page[i] !== '>') {
      const c = page[i];
      if (c === '"' || c === "'") {
        const close = page.indexOf(c, i + 1);
        if (close < 0) return;
        i = close + 1;
        inName = true;
        continue;
      }
      if (isSpaceChar(c) || c === '/') {
        inName = false;
      } else if (!inName && c !== '=') {
        inName = true;
        if (++attributes > budgets.htmlMaxAttributesPerTag)
          refuse(
            `в веб-странице есть тег с больше чем ${spaced(budgets.htmlMaxAttributesPerTag)} атрибутами (бюджет разбора): такая страница не читается`,
          );
      }
      ++i;
    }
  }
}

// A file that cannot be read; message is the reason in Russian, shown after
// the file's name. tooLarge marks the one reason the page words itself.
export class DocumentError extends Error {
  constructor(message, { tooLarge = false } = {}) {
    super(message);
    this.name = 'DocumentError';
    this.tooLarge = tooLarge;
  }
}

const refuse = (message) => {
  throw new DocumentError(message);
};
const refuseTooLarge = () => {
  throw new DocumentError(
    'текст документа больше 128 МиБ (распакованный или извлечённый), такой документ не читается',
    {
      tooLarge: true,
    },
  );
};

// --- The pasted text's lines ------------------------------------------------

// Characters a paste does not show: they would only turn into '?'.
function isInvisible(cp) {
  if (cp < 0x20) return cp !== 0x09 && cp !== 0x0a && cp !== 0x0d && cp !== 0x0b && cp !== 0x0c;
  return cp === 0x7f || cp === 0xad || (cp >= 0x200b && cp <= 0x200f) || cp === 0xfeff || cp === 0x2060;
}
const isSpace = (cp) => cp === 0x20 || cp === 0x09 || cp === 0x0a || cp === 0x0d || cp === 0x0c || cp === 0x0b;

// Builds the text as a paste gives it: the lines a reader ends with brk(),
// every line that holds nothing visible left out, joined by CR LF. Where
// spaces collapse (web pages, FB2, EPUB chapters) a run of white space is one
// space and none at a line's start or end; elsewhere spaces stay and a line
// break in the text ends the line. The text stays Unicode: the analyser makes
// it Windows-1251 and counts what that loses, one byte per code point, which
// is what the size limit counts here.
export class LineBuilder {
  constructor(maxBytes = MAX_BYTES, collapseSpaces = false) {
    this.maxBytes = maxBytes;
    this.collapse = collapseSpaces;
    this.done = []; // finished lines, each with its CR LF
    this.doneSize = 0; // their length in code points
    this.line = []; // the current line's characters
    this.visible = false; // whether it holds more than white space
    this.pendingSpace = false;
  }

  put(ch) {
    if (this.doneSize + this.line.length >= this.maxBytes) refuseTooLarge();
    this.line.push(ch);
  }

  char(cp) {
    if (isInvisible(cp)) return;
    if (this.collapse) {
      if (isSpace(cp)) {
        this.pendingSpace = this.visible;
        return;
      }
      if (this.pendingSpace) this.put(' ');
      this.pendingSpace = false;
    } else if (cp === 0x0a || cp === 0x0d || cp === 0x2028 || cp === 0x2029 || cp === 0x0b || cp === 0x0c) {
      this.brk();
      return;
    }
    if (cp === 0x2028 || cp === 0x2029) {
      this.brk();
      return;
    }
    this.put(String.fromCodePoint(cp));
    if (!isSpace(cp) && cp !== 0xa0) this.visible = true;
  }

  // A space or tab that stays even where spaces collapse (ODF's <text:s/>).
  literalSpace(ch) {
    if (this.pendingSpace) this.put(' ');
    this.pendingSpace = false;
    this.put(ch === '\t' ? '\t' : ' ');
  }

  text(s) {
    for (const ch of s) {
      const cp = ch.codePointAt(0);
      // A lone surrogate is what invalid UTF-8 is to the desktop's reader.
      this.char(cp >= 0xd800 && cp < 0xe000 ? 0xfffd : cp);
    }
  }

  brk() {
    this.pendingSpace = false;
    if (!this.visible) {
      this.line.length = 0;
      return;
    }
    if (this.collapse) while (this.line.length && this.line[this.line.length - 1] === ' ') this.line.pop();
    const text = this.line.join('') + '\r\n';
    if (this.doneSize + this.line.length + 2 > this.maxBytes) refuseTooLarge();
    this.done.push(text);
    this.doneSize += this.line.length + 2;
    this.line.length = 0;
    this.visible = false;
  }

  // The whole text, without a line break after its last line, as a paste of
  // the whole text ends.
  finish() {
    this.brk();
    const text = this.done.join('');
    return text.endsWith('\r\n') ? text.slice(0, -2) : text;
  }
}

// --- XML ----------------------------------------------------------------------

const localName = (node) => {
  const name = node.nodeName;
  const colon = name.indexOf(':');
  return colon < 0 ? name : name.slice(colon + 1);
};
const ELEMENT = 1,
  TEXT = 3,
  CDATA = 4;

function parseXml(text, what, budgets) {
  checkMarkupBudget(text, budgets);
  let failure = null;
  const parser = new DOMParser({
    onError: (level, message) => {
      if (level === 'fatalError' && !failure) failure = String(message).split('\n')[0];
    },
  });
  let doc;
  try {
    doc = parser.parseFromString(text, 'text/xml');
  } catch (e) {
    failure = failure || String(e.message || e).split('\n')[0];
  }
  if (failure || !doc || !doc.documentElement)
    refuse(`${what} повреждён: в его XML ошибка (${failure || 'нет корневого элемента'})`);
  return doc;
}

function parseHtml(text, budgets) {
  // A document type with declarations of its own (an entity bomb, say) is
  // nothing a page shows; the HTML parser would only choke on it. It is cut
  // wherever it stands: after an XML declaration or a comment, as the XHTML
  // of an EPUB has it, too.
  text = text.replace(/(<!doctype[^[>]*)\[[\s\S]*?\]\s*>/gi, '$1>');
  checkMarkupBudget(text, budgets);
  checkAttributeBudget(text, budgets);
  try {
    return new DOMParser({ onError: () => {} }).parseFromString(text, 'text/html');
  } catch {
    refuse('веб-страница не разбирается');
  }
}

const firstChildElement = (node, name) => {
  for (let c = node && node.firstChild; c; c = c.nextSibling)
    if (c.nodeType === ELEMENT && c.nodeName === name) return c;
  return null;
};
const childElements = (node) => {
  const out = [];
  for (let c = node && node.firstChild; c; c = c.nextSibling) if (c.nodeType === ELEMENT) out.push(c);
  return out;
};
const attr = (node, name) => node.getAttribute(name) ?? '';

// Walks the nodes below root in document order without recursion, so that a
// document nested a million deep costs no stack. enter returns false to skip
// an element's contents; leave is called for every element entered.
function walk(root, enter, leave, onText) {
  let node = root.firstChild;
  while (node && node !== root) {
    let descend = false;
    if (node.nodeType === ELEMENT) descend = enter(node);
    else if (node.nodeType === TEXT || node.nodeType === CDATA) onText(node);
    if (descend && node.firstChild) {
      node = node.firstChild;
      continue;
    }
    if (node.nodeType === ELEMENT && descend) leave(node);
    while (node !== root && !node.nextSibling) {
      node = node.parentNode;
      if (node && node !== root && node.nodeType === ELEMENT) leave(node);
    }
    if (!node || node === root) break;
    node = node.nextSibling;
  }
}

// --- Encodings ------------------------------------------------------------------

// Our names as TextDecoder spells them.
const DECODER_LABELS = { cp866: 'ibm866', maccyrillic: 'x-mac-cyrillic' };

// The encoding an XML or HTML document declares in its first bytes
// (<?xml encoding="..."?> or <meta charset="...">), canonical, or empty.
export function declaredEncoding(bytes) {
  const head = latin1(bytes.subarray(0, 4096)).replace(/[A-Z]/g, (c) => c.toLowerCase());
  for (const key of ['charset=', 'encoding=']) {
    let at = head.indexOf(key);
    while (at >= 0) {
      let i = at + key.length;
      while (i < head.length && (head[i] === '"' || head[i] === "'" || head[i] === ' ')) ++i;
      let end = i;
      while (end < head.length && /[a-z0-9\-_:.]/.test(head[end])) ++end;
      const name = documentEncodingName(head.slice(i, end));
      if (name) return name;
      at = head.indexOf(key, end);
    }
  }
  return '';
}

const latin1 = (bytes) => {
  let s = '';
  for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  return s;
};

function isValidUtf8(bytes) {
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return true;
  } catch {
    return false;
  }
}

const decode = (bytes, encoding) =>
  new TextDecoder(DECODER_LABELS[encoding] || encoding, { ignoreBOM: true }).decode(bytes);

const startsWith = (bytes, text) => {
  if (bytes.length < text.length) return false;
  for (let i = 0; i < text.length; ++i) if (bytes[i] !== text.charCodeAt(i)) return false;
  return true;
};

// --- Zip containers ---------------------------------------------------------------

// An archive read with what it may expand to capped: the sizes its directory
// claims are checked before anything is inflated, and every part read counts
// against one budget for the whole document.
class Archive {
  static async open(bytes, budget, budgets) {
    let zip;
    try {
      // Each part's checksum is checked as it is read (checkCRC32 would
      // inflate every part whole while opening, whatever its size).
      zip = await JSZip.loadAsync(bytes, { checkCRC32: false });
    } catch (e) {
      if (/encrypt/i.test(String(e && e.message)))
        refuse('документ зашифрован (защищён паролем): снимите пароль и сохраните документ заново');
      refuse('архив документа повреждён или обрезан');
    }
    const archive = new Archive(zip, budget, budgets);
    if (archive.names.length > MAX_ZIP_ENTRIES) refuse('в архиве документа слишком много частей');
    return archive;
  }

  constructor(zip, budget, budgets) {
    this.zip = zip;
    this.budget = budget;
    this.budgets = budgets;
    this.names = Object.keys(zip.files).filter((n) => !zip.files[n].dir);
  }

  has(name) {
    return Object.prototype.hasOwnProperty.call(this.zip.files, name) && !this.zip.files[name].dir;
  }

  async read(name) {
    const entry = this.zip.files[name];
    if (!entry || entry.dir) refuse(`в архиве документа нет части ${name}`);
    // JSZip keeps the directory's claimed size where its API does not reach.
    const claimed = entry._data && typeof entry._data.uncompressedSize === 'number' ? entry._data.uncompressedSize : 0;
    if (claimed > this.budget) refuseTooLarge();
    // Inflated piece by piece and stopped at the budget, however small the
    // part claims to be.
    let chunks;
    try {
      chunks = await new Promise((resolve, reject) => {
        const got = [];
        let size = 0;
        const stream = entry.internalStream('uint8array');
        stream
          .on('data', (chunk) => {
            size += chunk.length;
            if (size > this.budget) {
              stream.pause();
              reject(new DocumentError('', { tooLarge: true }));
              return;
            }
            got.push(chunk);
          })
          .on('error', reject)
          .on('end', () => resolve(got))
          .resume();
      });
    } catch (e) {
      if (e instanceof DocumentError && e.tooLarge) refuseTooLarge();
      if (/encrypt/i.test(String(e && e.message)))
        refuse('документ зашифрован (защищён паролем): снимите пароль и сохраните документ заново');
      refuse('архив документа повреждён');
    }
    const bytes = chunks.length === 1 ? chunks[0] : concatenate(chunks);
    const expected = entry._data && typeof entry._data.crc32 === 'number' ? entry._data.crc32 >>> 0 : null;
    if (expected !== null && crc32(bytes) !== expected)
      refuse('архив документа повреждён (контрольная сумма не сходится)');
    this.budget -= bytes.length;
    return bytes;
  }

  async readText(name) {
    return decodeXmlBytes(await this.read(name));
  }
}

function concatenate(chunks) {
  const out = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
  let at = 0;
  for (const c of chunks) {
    out.set(c, at);
    at += c.length;
  }
  return out;
}

let crcTable = null;
function crc32(bytes) {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let crc = 0xffffffff;
  for (let i = 0; i < bytes.length; ++i) crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// XML held in bytes as the XML parser of the desktop takes it: UTF-16 by its
// byte-order mark, UTF-8 otherwise.
function decodeXmlBytes(bytes) {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return decode(bytes.subarray(2), 'utf-16le');
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return decode(bytes.subarray(2), 'utf-16be');
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return decode(bytes.subarray(3), 'utf-8');
  return decode(bytes, 'utf-8');
}

// --- Word and OpenDocument ------------------------------------------------------------

// The main part named by the package's relationships, word/document.xml when
// they name none.
async function mainDocumentPart(zip) {
  if (!zip.has('_rels/.rels')) return 'word/document.xml';
  const rels = parseXml(await zip.readText('_rels/.rels'), 'документ Word', zip.budgets);
  const root = firstChildElement(rels, 'Relationships');
  for (const r of root ? childElements(root) : []) {
    if (r.nodeName !== 'Relationship') continue;
    if (!attr(r, 'Type').endsWith('/officeDocument')) continue;
    const target = attr(r, 'Target').replace(/^\/+/, '');
    if (target && zip.has(target)) return target;
  }
  return 'word/document.xml';
}

// The body's paragraphs in document order. Headers, footers, footnotes and
// comments live in parts of their own, so only the body is read.
async function readDocx(zip, lines) {
  const part = await mainDocumentPart(zip);
  if (!zip.has(part)) refuse('в документе Word нет основной части (word/document.xml)');
  const doc = parseXml(await zip.readText(part), 'документ Word', zip.budgets);
  const body = firstChildElement(doc.documentElement, 'w:body') || doc.documentElement;
  // Deleted tracked changes, field instructions and the copy of a drawing
  // kept for old readers hold no text the page shows.
  const skipped = new Set([
    'w:del',
    'w:moveFrom',
    'w:instrText',
    'w:delText',
    'mc:Fallback',
    'w:sectPr',
    'w:pPr',
    'w:rPr',
  ]);
  walk(
    body,
    (e) => {
      const name = e.nodeName;
      if (skipped.has(name)) return false;
      if (name === 'w:tab' || name === 'w:ptab') lines.char(0x09);
      else if (name === 'w:br' || name === 'w:cr') lines.brk();
      else if (name === 'w:noBreakHyphen') lines.char(0x2d);
      else if (name === 'w:sym') lines.char(0x20);
      return true;
    },
    (e) => {
      if (e.nodeName === 'w:p' || e.nodeName === 'w:tc') lines.brk();
    },
    (t) => {
      if (t.parentNode && t.parentNode.nodeName === 'w:t') lines.text(t.nodeValue);
    },
  );
}

async function isOdfEncrypted(zip) {
  if (!zip.has('META-INF/manifest.xml')) return false;
  const manifest = parseXml(await zip.readText('META-INF/manifest.xml'), 'документ OpenDocument', zip.budgets);
  return childElements(manifest.documentElement).some(
    (entry) =>
      attr(entry, 'manifest:full-path') === 'content.xml' && firstChildElement(entry, 'manifest:encryption-data'),
  );
}

async function readOdt(zip, lines) {
  if (await isOdfEncrypted(zip)) refuse('документ защищён паролем: снимите пароль и сохраните документ заново');
  if (!zip.has('content.xml')) refuse('в документе OpenDocument нет содержимого (content.xml)');
  const doc = parseXml(await zip.readText('content.xml'), 'документ OpenDocument', zip.budgets);
  const text = firstChildElement(firstChildElement(doc.documentElement, 'office:body'), 'office:text');
  if (!text) refuse('документ OpenDocument не текстовый: в нём нет текста документа');
  // Notes, comments, the record of tracked changes (which holds the deleted
  // text) and declarations show nothing in the body's place.
  const skipped = new Set([
    'text:note',
    'office:annotation',
    'text:tracked-changes',
    'text:sequence-decls',
    'text:variable-decls',
    'text:user-field-decls',
    'office:forms',
    'text:table-of-content-source',
    'svg:desc',
    'svg:title',
  ]);
  walk(
    text,
    (e) => {
      const name = e.nodeName;
      if (skipped.has(name)) return false;
      if (name === 'text:s') {
        const parsed = parseInt(attr(e, 'text:c'), 10);
        const count = e.hasAttribute('text:c') ? (Number.isNaN(parsed) ? 0 : parsed) : 1;
        for (let i = 0; i < count && i < 1024; ++i) lines.literalSpace(' ');
      } else if (name === 'text:tab') {
        lines.literalSpace('\t');
      } else if (name === 'text:line-break' || name === 'text:p' || name === 'text:h') {
        lines.brk();
      }
      return true;
    },
    (e) => {
      const name = e.nodeName;
      if (name === 'text:p' || name === 'text:h' || name === 'table:table-cell') lines.brk();
    },
    (t) => lines.text(t.nodeValue),
  );
}

// --- Books ------------------------------------------------------------------------------

// FictionBook: the body text only; notes and comments bodies, the
// description and pictures are left out. Returns the encoding read.
function readFb2(bytes, lines, detect, budgets) {
  let encoding;
  let text;
  if (startsWith(bytes, '\xEF\xBB\xBF')) {
    encoding = 'utf-8';
    text = decode(bytes.subarray(3), 'utf-8');
  } else if ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff)) {
    encoding = bytes[0] === 0xff ? 'utf-16le' : 'utf-16be';
    text = decode(bytes.subarray(2), encoding);
  } else {
    encoding = declaredEncoding(bytes) || (isValidUtf8(bytes) ? 'utf-8' : detect(bytes));
    text = decode(bytes, encoding);
  }
  const doc = parseXml(text, 'книга FB2', budgets);
  const book = doc.documentElement;
  if (localName(book) !== 'FictionBook') refuse('это не книга FB2');
  lines.collapse = true;
  const breaking = new Set([
    'p',
    'v',
    'subtitle',
    'text-author',
    'td',
    'th',
    'title',
    'section',
    'epigraph',
    'stanza',
    'poem',
    'cite',
    'tr',
  ]);
  const inline = new Set(['a', 'strong', 'emphasis', 'style', 'strikethrough', 'sub', 'sup', 'code']);
  let any = false;
  for (const body of childElements(book)) {
    if (localName(body) !== 'body') continue;
    const name = attr(body, 'name');
    if (name === 'notes' || name === 'comments' || name === 'footnotes') continue;
    any = true;
    walk(
      body,
      (e) => {
        const local = localName(e);
        if (local === 'binary' || local === 'image') return false;
        if (local === 'a' && attr(e, 'type') === 'note') return false;
        if (breaking.has(local)) lines.brk();
        return true;
      },
      (e) => {
        if (!inline.has(localName(e))) lines.brk();
      },
      (t) => lines.text(t.nodeValue),
    );
  }
  if (!any) refuse('в книге FB2 нет основного текста (элемента body)');
  return encoding;
}

// A path inside the archive, relative to base's folder, with %XX decoded and
// ./ and ../ resolved.
function resolveHref(base, href) {
  const hash = href.indexOf('#');
  if (hash >= 0) href = href.slice(0, hash);
  const bytes = [];
  for (let i = 0; i < href.length; ++i) {
    if (href[i] === '%' && i + 2 < href.length && /[0-9a-f]{2}/i.test(href.slice(i + 1, i + 3))) {
      bytes.push(parseInt(href.slice(i + 1, i + 3), 16));
      i += 2;
    } else {
      bytes.push(...new TextEncoder().encode(href[i]));
    }
  }
  const decoded = new TextDecoder().decode(new Uint8Array(bytes));
  const slash = base.lastIndexOf('/');
  const joined = (slash < 0 ? '' : base.slice(0, slash + 1)) + decoded;
  const parts = [];
  for (const part of joined.split('/')) {
    if (part === '..') parts.pop();
    else if (part && part !== '.') parts.push(part);
  }
  return parts.join('/');
}

// The chapters in the reading order the book sets (its spine); navigation,
// title page and notes are left out.
async function readEpub(zip, lines) {
  if (!zip.has('META-INF/container.xml')) refuse('в книге EPUB нет описания (META-INF/container.xml)');
  const container = parseXml(await zip.readText('META-INF/container.xml'), 'книга EPUB', zip.budgets);
  let opfPath = '';
  for (const n of childElements(firstChildElement(container.documentElement, 'rootfiles'))) {
    if (localName(n) === 'rootfile') {
      opfPath = attr(n, 'full-path');
      break;
    }
  }
  if (!opfPath || !zip.has(opfPath)) refuse('в книге EPUB нет описания её частей (файла .opf)');
  const opf = parseXml(await zip.readText(opfPath), 'книга EPUB', zip.budgets);
  const pkg = opf.documentElement;
  const manifest = new Map();
  for (const n of childElements(pkg)) {
    if (localName(n) !== 'manifest') continue;
    for (const item of childElements(n)) {
      if (localName(item) !== 'item') continue;
      manifest.set(attr(item, 'id'), {
        href: attr(item, 'href'),
        mediaType: attr(item, 'media-type'),
        properties: attr(item, 'properties'),
      });
    }
  }
  let any = false;
  for (const n of childElements(pkg)) {
    if (localName(n) !== 'spine') continue;
    for (const ref of childElements(n)) {
      if (localName(ref) !== 'itemref' || attr(ref, 'linear') === 'no') continue;
      const item = manifest.get(attr(ref, 'idref'));
      if (!item || item.properties.includes('nav')) continue;
      if (item.mediaType !== 'application/xhtml+xml' && item.mediaType !== 'text/html') continue;
      const path = resolveHref(opfPath, item.href);
      if (!zip.has(path)) continue;
      readXhtmlChapter(await zip.read(path), lines, zip.budgets);
      any = true;
    }
  }
  if (!any) refuse('в книге EPUB нет ни одной главы с текстом');
}

// --- Web pages and EPUB chapters ------------------------------------------------------------

const HIDDEN = new Set([
  'head',
  'script',
  'style',
  'noscript',
  'template',
  'title',
  'meta',
  'link',
  'object',
  'embed',
  'iframe',
  'svg',
  'math',
  'select',
  'button',
  'textarea',
]);
const BLOCK = new Set([
  'p',
  'div',
  'h1',
  'h2',
  'h3',
  'h4',
  'h5',
  'h6',
  'li',
  'td',
  'th',
  'tr',
  'table',
  'ul',
  'ol',
  'dl',
  'dt',
  'dd',
  'blockquote',
  'pre',
  'section',
  'article',
  'header',
  'footer',
  'nav',
  'aside',
  'main',
  'figure',
  'figcaption',
  'hr',
  'address',
  'caption',
  'form',
  'fieldset',
  'legend',
  'center',
  'body',
  'details',
  'summary',
  'tbody',
  'thead',
  'tfoot',
  'hgroup',
]);
const NOTE_WORDS = [
  'footnote',
  'endnote',
  'rearnote',
  'noteref',
  'doc-noteref',
  'doc-endnotes',
  'doc-footnote',
  'doc-endnote',
  'titlepage',
  'footnote-ref',
];

// What an EPUB marks as a note, a reference to one, or the title page.
function isEpubNote(e) {
  for (const attribute of ['epub:type', 'type', 'role', 'class']) {
    if (!e.hasAttribute(attribute)) continue;
    const v = e.getAttribute(attribute);
    for (const word of NOTE_WORDS) {
      const at = v.indexOf(word);
      if (at < 0) continue;
      const end = at + word.length;
      const startsWord = at === 0 || v[at - 1] === ' ' || v[at - 1] === ':';
      const endsWord = end === v.length || v[end] === ' ' || v[end] === 's';
      if (startsWord && endsWord) return true;
    }
  }
  return false;
}

const htmlName = (e) => e.nodeName.toLowerCase();

function readTree(doc, lines, epub) {
  let preDepth = 0;
  const top = doc;
  let n = doc.firstChild;
  if (!n) return;
  for (;;) {
    let descend = false;
    if (n.nodeType === ELEMENT) {
      const name = htmlName(n);
      if (!HIDDEN.has(name) && !(epub && isEpubNote(n))) {
        descend = true;
        if (BLOCK.has(name)) lines.brk();
        if (name === 'br') lines.brk();
        if (name === 'pre' && preDepth++ === 0) lines.collapse = false;
        if (name === 'img') descend = false;
      }
    } else if (n.nodeType === TEXT || n.nodeType === CDATA) {
      if (n.nodeValue) lines.text(n.nodeValue);
    }
    if (descend && n.firstChild) {
      n = n.firstChild;
      continue;
    }
    for (;;) {
      if (n.nodeType === ELEMENT && descend) {
        const name = htmlName(n);
        if (BLOCK.has(name)) lines.brk();
        if (name === 'pre' && --preDepth === 0) lines.collapse = true;
      }
      if (n.nextSibling) {
        n = n.nextSibling;
        break;
      }
      n = n.parentNode;
      descend = true; // a parent was entered, or its child would not have been
      if (!n || n === top) return;
    }
  }
}

function readXhtmlChapter(bytes, lines, budgets) {
  let encoding = declaredEncoding(bytes);
  if (startsWith(bytes, '\xEF\xBB\xBF')) {
    bytes = bytes.subarray(3);
    encoding = 'utf-8';
  }
  if (!encoding || encoding === 'utf-16le' || encoding === 'utf-16be') encoding = 'utf-8';
  const doc = parseHtml(decode(bytes, encoding), budgets);
  lines.collapse = true;
  readTree(doc, lines, true);
  lines.brk();
}

function readHtml(bytes, lines, detect, budgets) {
  let encoding;
  if (startsWith(bytes, '\xEF\xBB\xBF')) {
    bytes = bytes.subarray(3);
    encoding = 'utf-8';
  } else if (bytes[0] === 0xff && bytes[1] === 0xfe) {
    bytes = bytes.subarray(2);
    encoding = 'utf-16le';
  } else if (bytes[0] === 0xfe && bytes[1] === 0xff) {
    bytes = bytes.subarray(2);
    encoding = 'utf-16be';
  } else {
    encoding = declaredEncoding(bytes) || (isValidUtf8(bytes) ? 'utf-8' : detect(bytes));
  }
  // A page that declares UTF-16 but is read from ASCII-compatible bytes says
  // something untrue; its bytes decide.
  if ((encoding === 'utf-16le' || encoding === 'utf-16be') && bytes[0] === 0x3c) encoding = 'utf-8';
  const doc = parseHtml(decode(bytes, encoding), budgets);
  lines.collapse = true;
  readTree(doc, lines, false);
  return encoding;
}

// --- PDF ----------------------------------------------------------------------------------

// The text layer, page by page, each line of the page a line of the text. A
// word that a soft hyphen splits at a line's end is joined back; a hard
// hyphen there stays, since it may belong to the word ("кто-нибудь").
async function readPdf(bytes, lines, pdfjs, budgets) {
  if (!pdfjs) refuse('PDF здесь не читается');
  const deadline = performance.now() + budgets.pdfSeconds * 1000;
  const checkTime = () => {
    if (performance.now() > deadline)
      refuse(`разбор PDF превысил бюджет работы (${budgets.pdfSeconds} с): такой документ не читается`);
  };
  let doc;
  try {
    doc = await pdfjs.getDocument({
      data: bytes,
      isEvalSupported: false,
      useSystemFonts: false,
      disableFontFace: true,
      stopAtErrors: false,
      verbosity: 0,
    }).promise;
  } catch (e) {
    if (e && e.name === 'PasswordException') refuse('PDF защищён паролем: снимите пароль и сохраните документ заново');
    refuse('PDF повреждён или защищён паролем: его не удаётся открыть');
  }
  try {
    if (doc.numPages > budgets.pdfMaxPages)
      refuse(`в PDF больше ${spaced(budgets.pdfMaxPages)} страниц: такой документ не читается`);
    let anyText = false;
    for (let i = 1; i <= doc.numPages; ++i) {
      checkTime();
      const page = await doc.getPage(i);
      const content = await page.getTextContent();
      let pageText = '';
      for (const item of content.items) {
        if (typeof item.str !== 'string') continue;
        pageText += item.str;
        if (item.hasEOL) pageText += '\n';
      }
      page.cleanup();
      checkTime();
      const pageLines = pageText.split('\n');
      for (let i = 0; i < pageLines.length; ++i) {
        let line = pageLines[i].replace(/[\r\f ]+$/, '');
        // A soft hyphen at the end of a line: the word goes on on the next
        // one. So does a hyphen after a letter where another line of the page
        // follows, as the desktop's PDF library reads a word broken there.
        const soft = line.endsWith('\u00AD') || (i + 1 < pageLines.length && /\p{L}[-\u2010]$/u.test(line));
        if (soft) line = line.slice(0, -1);
        lines.text(line);
        if (!soft) lines.brk();
        if (/[^ \t\f\r]/.test(line)) anyText = true;
      }
      lines.brk();
    }
    if (!anyText) refuse('в PDF нет текстового слоя (похоже, это скан): текста для анализа нет');
  } finally {
    doc.destroy();
  }
}

// --- The choice among readers ------------------------------------------------------------

// The first bytes in lower case, after a byte-order mark and white space.
function markupHead(bytes) {
  let i = startsWith(bytes, '\xEF\xBB\xBF') ? 3 : 0;
  while (i < bytes.length && (bytes[i] === 0x20 || (bytes[i] >= 0x09 && bytes[i] <= 0x0d))) ++i;
  if (i >= bytes.length || bytes[i] !== 0x3c) return '';
  return latin1(bytes.subarray(i, i + 2048)).toLowerCase();
}

const isZip = (b) =>
  b.length >= 4 && b[0] === 0x50 && b[1] === 0x4b && ((b[2] === 3 && b[3] === 4) || (b[2] === 5 && b[3] === 6));

const OLE_MAGIC = '\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1';

function hasUtf16Name(bytes, name) {
  let pattern = '';
  for (const c of name) pattern += c + '\0';
  return latin1(bytes).includes(pattern);
}

// Reads bytes as a document. Returns null for what is not one (plain text, to
// be decoded by the analyser), else { format, encoding, text } with the text
// as a paste gives it, CR LF between lines. Throws DocumentError for what
// cannot be read. options: pdfjs (the pdf.js module, for PDF), detect (the
// Cyrillic encoding of bytes that are neither declared nor UTF-8; Windows-1251
// when not given), readRtf (the engine's RTF reader, analyser.readRtf; RTF is
// refused without it), maxBytes, budgets (some of READ_BUDGETS, smaller for
// the tests). An RTF document comes with replaced,
// letters and lostLetters as its reader counted them.
export async function extractDocument(bytes, options = {}) {
  const maxBytes = options.maxBytes ?? MAX_BYTES;
  const budgets = { ...READ_BUDGETS, ...options.budgets };
  const detect = options.detect || (() => 'windows-1251');
  if (bytes.length > maxBytes) refuseTooLarge();
  const lines = new LineBuilder(maxBytes, false);
  const done = (format, encoding) => ({ format, encoding, text: lines.finish() });

  if (startsWith(bytes, '%PDF-')) {
    await readPdf(bytes, lines, options.pdfjs, budgets);
    return done('pdf', null);
  }
  if (startsWith(bytes, '{\\rtf')) {
    // RTF is read by the engine's reader, the one orna-cli reads it with.
    if (!options.readRtf)
      refuse('документы RTF на этой странице не читаются: сохраните документ в формате .docx или .odt');
    const read = options.readRtf(bytes);
    if (read.error) {
      if (read.tooLarge) refuseTooLarge();
      refuse(read.error);
    }
    return {
      format: 'rtf',
      encoding: null,
      text: read.text,
      replaced: read.replaced,
      letters: read.letters,
      lostLetters: read.lostLetters,
    };
  }
  if (startsWith(bytes, OLE_MAGIC)) {
    // Word 97-2003 is read by no library good enough to trust with outside
    // files; the way out is one command of Word or LibreOffice away.
    if (hasUtf16Name(bytes, 'EncryptedPackage'))
      refuse('документ защищён паролем: снимите пароль и сохраните документ заново');
    if (hasUtf16Name(bytes, 'WordDocument'))
      refuse('документы Word 97–2003 (.doc) не читаются: сохраните документ в формате .docx');
    refuse('это файл Microsoft Office 97–2003, но не документ Word: сохраните текст в формате .docx');
  }
  if (isZip(bytes)) {
    const zip = await Archive.open(bytes, maxBytes, budgets);
    let mimeType = '';
    if (zip.has('mimetype')) mimeType = new TextDecoder().decode(await zip.read('mimetype')).trimEnd();
    if (mimeType.startsWith('application/vnd.oasis.opendocument.')) {
      if (!mimeType.startsWith('application/vnd.oasis.opendocument.text'))
        refuse(`документ OpenDocument не текстовый (${mimeType}): сохраните текст в формате .odt или .docx`);
      await readOdt(zip, lines);
      return done('odt', 'utf-8');
    }
    if (mimeType === 'application/epub+zip') {
      await readEpub(zip, lines);
      return done('epub', 'utf-8');
    }
    if (zip.has('word/document.xml') || zip.has('_rels/.rels')) {
      await readDocx(zip, lines);
      return done('docx', 'utf-8');
    }
    const book = zip.names.find((n) => n.length > 4 && n.endsWith('.fb2'));
    if (book) {
      const encoding = readFb2(await zip.read(book), lines, detect, budgets);
      return done('fb2', encoding);
    }
    refuse('это zip-архив, в котором нет документа: распакуйте его и откройте текст');
  }
  const head = markupHead(bytes);
  if (head.includes('<fictionbook')) {
    const encoding = readFb2(bytes, lines, detect, budgets);
    return done('fb2', encoding);
  }
  if (head.includes('<html') || head.includes('<!doctype html')) {
    const encoding = readHtml(bytes, lines, detect, budgets);
    return done('html', encoding);
  }
  return null;
}

// What the page calls each format, as the desktop's line under the text does.
export const FORMAT_NAMES = {
  txt: 'текст',
  docx: 'документ Word (.docx)',
  odt: 'документ OpenDocument (.odt)',
  pdf: 'PDF',
  rtf: 'документ RTF',
  fb2: 'книга FB2',
  epub: 'книга EPUB',
  html: 'веб-страница',
};
