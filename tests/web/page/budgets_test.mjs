// The page's document readers keep the desktop's budgets: the bombs of
// tests/documents/make_bombs.py, made here small or with smaller budgets, are
// refused with the desktop's words instead of taking the heap or the thread.
//   node --test tests/web/page/budgets_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { extractDocument, DocumentError, READ_BUDGETS } from '../../../web/src/documents.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const webRequire = createRequire(path.join(root, 'web/package.json'));
const JSZip = webRequire('jszip');
const pdfjs = await import(pathToFileURL(webRequire.resolve('pdfjs-dist/legacy/build/pdf.mjs')).href);

const zipped = async (entries) => {
  const zip = new JSZip();
  for (const [name, data] of entries) zip.file(name, data, { compression: name === 'mimetype' ? 'STORE' : 'DEFLATE' });
  return zip.generateAsync({ type: 'uint8array' });
};
const epub = (chapter) =>
  zipped([
    ['mimetype', 'application/epub+zip'],
    ['META-INF/container.xml', '<container><rootfiles><rootfile full-path="book.opf"/></rootfiles></container>'],
    [
      'book.opf',
      '<package><manifest><item id="c" href="c.xhtml" media-type="application/xhtml+xml"/></manifest><spine><itemref idref="c"/></spine></package>',
    ],
    ['c.xhtml', chapter],
  ]);
const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';
const docx = (body) =>
  zipped([
    ['[Content_Types].xml', '<Types/>'],
    ['word/document.xml', `<w:document ${W}><w:body>${body}</w:body></w:document>`],
  ]);
const words = 'слово '.repeat(200);
const paragraph = `<w:p><w:r><w:t>${words}</w:t></w:r></w:p>`;

// A PDF of the given objects, with its cross-reference table.
function pdf(objects) {
  const parts = [Buffer.from('%PDF-1.4\n')];
  let size = parts[0].length;
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(size);
    const chunk = Buffer.concat([Buffer.from(`${i + 1} 0 obj\n`), Buffer.from(body), Buffer.from('\nendobj\n')]);
    parts.push(chunk);
    size += chunk.length;
  });
  let tail = `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const o of offsets) tail += `${String(o).padStart(10, '0')} 00000 n \n`;
  tail += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${size}\n%%EOF\n`;
  parts.push(Buffer.from(tail));
  return new Uint8Array(Buffer.concat(parts));
}
const stream = (dictionary, data) =>
  Buffer.concat([
    Buffer.from(`<< ${dictionary} /Length ${data.length} >>\nstream\n`),
    data,
    Buffer.from('\nendstream'),
  ]);
// Pages that all draw one content stream, as the 19 999-page bomb does.
function sharedContent(pages, bytes) {
  const line = 'BT /F 12 Tf 10 10 Td (word word word) Tj ET\n';
  const content = zlib.deflateSync(Buffer.from(line.repeat(Math.ceil(bytes / line.length))));
  const kids = Array.from({ length: pages }, (_, i) => `${5 + i} 0 R`).join(' ');
  return pdf([
    '<< /Type /Catalog /Pages 2 0 R >>',
    `<< /Type /Pages /Kids [${kids}] /Count ${pages} >>`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
    stream('/Filter /FlateDecode', content),
    ...Array(pages).fill(
      '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F 3 0 R >> >> >>',
    ),
  ]);
}

async function refusal(bytes, budgets) {
  try {
    await extractDocument(bytes, { pdfjs, budgets });
  } catch (e) {
    assert.ok(e instanceof DocumentError, `${e && e.stack}`);
    return e.message;
  }
  return null;
}

test('markup of more tags than the budget is refused before it is parsed, whatever the format', async () => {
  const tags = /^в разметке документа больше 4 000 000 тегов \(бюджет разбора\): такой документ не читается$/;
  // The desktop's bomb itself (4 000 001 <a/>, 16 MB inflated from 16 KB):
  // xmldom's tree of it took the whole heap.
  assert.match(await refusal(await docx('<a/>'.repeat(READ_BUDGETS.markupMaxTags + 1))), tags);
  // The other shapes, against a budget of 1 000 tags.
  const small = { markupMaxTags: 1000 };
  const smallTags = /^в разметке документа больше 1 000 тегов \(бюджет разбора\)/;
  const many = (tag) => tag.repeat(1001);
  for (const [what, bytes] of [
    ['FB2 in a zip', await zipped([['b.fb2', `<FictionBook><body>${many('<a/>')}</body></FictionBook>`]])],
    ['FB2', new TextEncoder().encode(`<FictionBook><body>${many('<a/>')}</body></FictionBook>`)],
    ['an EPUB chapter of <br>', await epub(`<html><body>${many('<br>')}</body></html>`)],
    ['a web page of <p>x', new TextEncoder().encode(`<html><body>${many('<p>x')}</body></html>`)],
    [
      'OpenDocument',
      await zipped([
        ['mimetype', 'application/vnd.oasis.opendocument.text'],
        [
          'content.xml',
          `<office:document-content><office:body><office:text>${many('<a/>')}</office:text></office:body></office:document-content>`,
        ],
      ]),
    ],
  ])
    assert.match((await refusal(bytes, small)) ?? 'read', smallTags, what);
  // Within the budget the same documents are read.
  const read = await extractDocument(await docx(paragraph.repeat(100)), { budgets: small });
  assert.equal(read.format, 'docx');
});

test('a start tag of more attributes than the budget is refused, in pages and EPUB chapters', async () => {
  const page = (n) =>
    `<html><body><p${Array.from({ length: n }, (_, i) => ` a${i}=v`).join('')} q="a b c">${words}</p></body></html>`;
  const refused =
    /^в веб-странице есть тег с больше чем 1 000 атрибутами \(бюджет разбора\): такая страница не читается$/;
  assert.match(await refusal(new TextEncoder().encode(page(1001))), refused);
  assert.match(await refusal(await epub(page(1001))), refused);
  // Quoted values hold no attributes; 1 000 names and one quoted are 1 001.
  assert.match(await refusal(new TextEncoder().encode(page(1000))), refused);
  const read = await extractDocument(new TextEncoder().encode(page(999)), {});
  assert.equal(read.format, 'html');
});

test('a zip part is inflated only to the budget, and its checksum is checked as it is read', async () => {
  // A part that expands past the limit (a 1 MiB limit here, as the desktop's test has it).
  let message = null;
  try {
    await extractDocument(await docx(paragraph.repeat(2000)), { maxBytes: 1 << 20 });
  } catch (e) {
    message = e.message;
    assert.ok(e.tooLarge);
  }
  assert.match(message ?? '', /^текст документа больше 128 МиБ/);
  // A part whose bytes do not match the checksum its directory gives.
  const bytes = await docx(paragraph);
  const central = Buffer.from(bytes).lastIndexOf(Buffer.from('PK\x01\x02', 'latin1'));
  bytes[central + 16] ^= 0xff;
  assert.match(await refusal(bytes), /контрольная сумма не сходится/);
});

test('a PDF past its page cap or its time budget is refused', async () => {
  assert.match(
    await refusal(sharedContent(3, 1000), { pdfMaxPages: 2 }),
    /^в PDF больше 2 страниц: такой документ не читается$/,
  );
  // Pages that share one long content stream: checked between pages.
  assert.match(
    await refusal(sharedContent(400, 400000), { pdfSeconds: 0.2 }),
    /^разбор PDF превысил бюджет работы \(0\.2 с\): такой документ не читается$/,
  );
  // Within both, the text is read.
  const read = await extractDocument(sharedContent(2, 100), { pdfjs });
  assert.match(read.text, /^word word word/);
});

test('a document type with declarations is cut wherever it stands, its entities never words', async () => {
  const chapter = `<?xml version="1.0"?><!-- a note --><!DOCTYPE html [<!ENTITY x SYSTEM "file:///etc/passwd">]><html><body><p>${words}</p></body></html>`;
  for (const bytes of [await epub(chapter), new TextEncoder().encode(chapter.replace('<html>', '<html lang="ru">'))]) {
    const read = await extractDocument(bytes, {});
    assert.equal(read.text, words.trim());
  }
});
