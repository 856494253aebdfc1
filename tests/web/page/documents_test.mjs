// The page reads documents with orna-cli's own readers, compiled into its
// engine: every fixture document, FB2 in a code page declared or found by
// the statistics, and every refusal, give the line or the message orna-cli
// gives. Needs only orna-cli and web/node_modules (pdf.js for PDF).
//   node --test tests/web/page/documents_test.mjs     (ORNA_CLI overrides build/bin/orna-cli)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { DOCUMENT_FIXTURES, assertSameLine, ornaCli, webAnalyse } from '../node/support.mjs';

async function sameAsCli(file, what = file) {
  const expected = await ornaCli(['--json', '--no-stamp', '--topic', 'тема', file]);
  const actual = await webAnalyse([file, '--topic', 'тема']);
  assert.equal(actual.status, expected.status, `${what}: ${actual.stderr}`);
  assertSameLine(assert, actual.stdout, expected.stdout, what);
  assert.equal(actual.stderr.replace(/^web-analyse: /, ''), expected.stderr.replace(/^orna-cli: /, ''), what);
  return expected;
}

test('FB2 in a Cyrillic code page, declared or found by the statistics, reads as in orna-cli', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orna-docs-'));
  try {
    const book = fs.readFileSync(path.join(DOCUMENT_FIXTURES, 'documents/jour_0117.fb2'), 'utf8');
    const encode = (text, page) => execFileSync('iconv', ['-c', '-f', 'utf-8', '-t', page], { input: text });
    fs.writeFileSync(
      path.join(dir, 'declared.fb2'),
      encode(book.replace(/encoding="UTF-8"/i, 'encoding="windows-1251"'), 'cp1251'),
    );
    fs.writeFileSync(path.join(dir, 'undeclared.fb2'), encode(book.replace(/^<\?xml[^>]*\?>/, ''), 'koi8-r'));
    for (const [name, encoding] of [
      ['declared.fb2', 'windows-1251'],
      ['undeclared.fb2', 'koi8-r'],
    ]) {
      const expected = await sameAsCli(path.join(dir, name), name);
      assert.equal(JSON.parse(expected.stdout).encoding, encoding, name);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('what orna-cli refuses the page refuses, in the same words', async () => {
  for (const name of fs.readdirSync(path.join(DOCUMENT_FIXTURES, 'hostile')).sort()) {
    // DjVu and Word 97–2003 have readers of their own natively, in reader
    // processes, which a browser cannot start: the page names the way out.
    if (/\.(djvu|doc)$/.test(name)) continue;
    // poppler and pdf.js count the pages of this one differently.
    if (name === 'million-pages.pdf') continue;
    await sameAsCli(path.join(DOCUMENT_FIXTURES, 'hostile', name), name);
  }
  const doc = await webAnalyse([path.join(DOCUMENT_FIXTURES, 'documents/jour_0117.doc')]);
  assert.equal(doc.status, 3);
  assert.match(doc.stderr, /Word 97–2003 \(\.doc\) на этой странице не читаются: сохраните документ в формате \.docx/);
});
