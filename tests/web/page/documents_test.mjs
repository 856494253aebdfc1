// The page's document readers against orna-cli's: the text web/src/documents.mjs
// extracts from a document, saved as a Windows-1251 text, gives orna-cli the
// very run the document itself gives it; and what orna-cli refuses, the page
// refuses with the same reason. Needs only orna-cli and web/node_modules.
//   node --test tests/web/page/documents_test.mjs     (ORNA_CLI overrides build/bin/orna-cli)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { extractDocument, DocumentError } from '../../../web/src/documents.mjs';
import { LIST_FILE_NAMES, createAnalyser, detectCyrillicEncoding } from '../../../web/src/analyser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const cli = process.env.ORNA_CLI || path.join(root, 'build/bin/orna-cli');
const fixtures = path.join(root, 'tests/documents/fixtures');
// The packages live in web/node_modules (npm ci in web/).
const webRequire = createRequire(path.join(root, 'web/package.json'));
const pdfjs = await import(pathToFileURL(webRequire.resolve('pdfjs-dist/legacy/build/pdf.mjs')).href);

// A single-byte encoder from TextDecoder's table of the code page.
const encoder = (label) => {
  const decoder = new TextDecoder(label);
  const bytes = new Map();
  for (let b = 255; b >= 0; --b) bytes.set(decoder.decode(new Uint8Array([b])), b);
  return (text) => Buffer.from([...text].map((c) => bytes.get(c) ?? 0x3f));
};
const toCp1251 = encoder('windows-1251');

function cliRun(file) {
  const out = execFileSync(cli, ['--json', '--explain', '--no-stamp', '--topic', 'тема', file], {
    cwd: root,
    maxBuffer: 1 << 28,
  });
  const run = JSON.parse(out.toString());
  for (const key of ['file', 'format', 'encoding', 'replaced']) delete run[key];
  return run;
}

// The code page of a document's text comes from the engine's detector, which
// an analyser loads.
await createAnalyser({
  lists: new Map(LIST_FILE_NAMES.map((name) => [name, fs.readFileSync(path.join(root, 'lists', name))])),
});
const read = (file) =>
  extractDocument(new Uint8Array(fs.readFileSync(file)), { pdfjs, detect: detectCyrillicEncoding });

test('a document read by the page gives orna-cli the run the document gives', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orna-docs-'));
  try {
    const table = [
      ['jour_0117.docx', 'docx', 'utf-8'],
      ['sci_0036.docx', 'docx', 'utf-8'],
      ['jour_0117.odt', 'odt', 'utf-8'],
      ['sci_0036.odt', 'odt', 'utf-8'],
      ['jour_0117.fb2', 'fb2', 'utf-8'],
      ['sci_0036.fb2.zip', 'fb2', 'utf-8'],
      ['jour_0117.epub', 'epub', 'utf-8'],
      ['sci_0036.epub', 'epub', 'utf-8'],
      ['jour_0117.html', 'html', 'utf-8'],
      // The same words broken across lines by a hyphen: joined as the
      // desktop's PDF library joins them.
      ['jour_0117.pdf', 'pdf', null],
      ['sci_0036.pdf', 'pdf', null],
    ];
    // FB2 in a Cyrillic code page: declared, or found by the letters' statistics.
    const book = fs.readFileSync(path.join(fixtures, 'documents/jour_0117.fb2'), 'utf8');
    fs.writeFileSync(
      path.join(dir, 'declared.fb2'),
      toCp1251(book.replace(/encoding="UTF-8"/i, 'encoding="windows-1251"')),
    );
    fs.writeFileSync(path.join(dir, 'undeclared.fb2'), encoder('koi8-r')(book.replace(/^<\?xml[^>]*\?>/, '')));
    table.push(
      [path.join(dir, 'declared.fb2'), 'fb2', 'windows-1251'],
      [path.join(dir, 'undeclared.fb2'), 'fb2', 'koi8-r'],
    );
    for (const [name, format, encoding] of table) {
      const file = path.resolve(fixtures, 'documents', name);
      const doc = await read(file);
      assert.equal(doc.format, format, name);
      assert.equal(doc.encoding, encoding, name);
      const txt = path.join(dir, path.basename(name) + '.txt');
      fs.writeFileSync(txt, toCp1251(doc.text));
      assert.deepEqual(cliRun(txt), cliRun(file), name);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('plain text is left to the analyser', async () => {
  assert.equal(await read(path.join(fixtures, 'source/sci_0036.txt')), null);
  assert.equal(await extractDocument(new TextEncoder().encode('<p>не страница, а текст со знаком <</p>')), null);
});

test('what orna-cli refuses the page refuses, saying why', async () => {
  const table = [
    ['hostile/password.docx', /защищён паролем/],
    ['hostile/password.odt', /защищён паролем/],
    ['hostile/password.pdf', /PDF защищён паролем/],
    ['hostile/encrypted.docx', /зашифрован/],
    ['hostile/truncated.docx', /повреждён или обрезан/],
    ['hostile/scan.pdf', /нет текстового слоя/],
  ];
  // orna-cli reads Word 97–2003 with a library the page has no build of:
  // the page alone refuses it, naming the way out.
  await assert.rejects(
    read(path.join(fixtures, 'documents/jour_0117.doc')),
    (e) => e instanceof DocumentError && /Word 97–2003 \(\.doc\) не читаются/.test(e.message),
  );
  for (const [name, reason] of table) {
    await assert.rejects(
      read(path.join(fixtures, name)),
      (e) => e instanceof DocumentError && reason.test(e.message),
      name,
    );
    const refused = (() => {
      try {
        execFileSync(cli, ['--json', '--no-stamp', '--topic', 'x', path.join(fixtures, name)], { stdio: 'pipe' });
        return '';
      } catch (e) {
        return e.stderr.toString();
      }
    })();
    assert.match(refused, reason, `orna-cli on ${name}`);
  }
});

test('a document past the size limit is refused as too large', async () => {
  const bytes = new Uint8Array(fs.readFileSync(path.join(fixtures, 'documents/jour_0117.docx')));
  await assert.rejects(extractDocument(bytes, { maxBytes: 1000 }), (e) => e instanceof DocumentError && e.tooLarge);
});
