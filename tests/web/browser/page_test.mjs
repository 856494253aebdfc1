// The page in a real browser (Debian's Chromium, headless): a text file, a
// .docx and a pasted text give the verdict, the protocol and the marked words
// orna-cli gives for the same input; a file that is no text gets a message and
// loses nothing typed; and no request goes anywhere but the page's own origin.
//   node --test tests/web/browser/page_test.mjs
// ORNA_WEB_SITE (default build-web/site), ORNA_CLI (default build/bin/orna-cli),
// ORNA_WEB_SHOTS (where the screenshot goes, default build-web/test-shots).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { fileURLToPath } from 'node:url';
import { openPage, closePage, runPage } from './harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const site = process.env.ORNA_WEB_SITE || path.join(root, 'build-web/site');
const cli = process.env.ORNA_CLI || path.join(root, 'build/bin/orna-cli');
const shots = process.env.ORNA_WEB_SHOTS || path.join(root, 'build-web/test-shots');
const fixtures = path.join(root, 'tests/documents/fixtures');

let server, origin, browser, page, requests;

before(async () => {
  ({ server, origin, browser, page, requests } = await openPage(site));
});

after(() => closePage({ browser, server }));

// What orna-cli says of a file, run from the project folder for its lists.
function cliRun(file, topic, lists) {
  const args = ['--json', '--explain', '--no-stamp'];
  if (topic !== undefined) args.push('--topic', topic);
  if (lists) args.push('--lists', lists);
  return JSON.parse(execFileSync(cli, [...args, file], { cwd: root, maxBuffer: 1 << 28 }).toString());
}

function assertSameRun(shown, expected) {
  assert.equal(shown.message, null, 'no message on the page');
  assert.equal(shown.verdict, expected.verdict ?? 'stopped');
  assert.ok(shown.verdictText.includes(expected.decided_at ?? (expected.stopped || '').trim()));
  assert.deepEqual(shown.protocol, expected.protocol);
  assert.equal(shown.protocol.at(-1), expected.protocol.at(-1));
  const byKind = {};
  for (const m of expected.explain.marks) byKind[m.kind] = (byKind[m.kind] || 0) + 1;
  for (const kind of ['weak', 'strong', 'service', 'reliable'])
    assert.equal(shown.counts[kind], byKind[kind] || 0, kind);
  assert.equal(shown.marked, expected.explain.marks.length);
  assert.ok(shown.markedSpans > 0);
}

const cases = [
  { name: 'a Windows-1251 text file', file: path.join(fixtures, 'source/sci_0036.txt') },
  { name: 'a .docx dropped on the text area', file: path.join(fixtures, 'documents/jour_0117.docx'), drop: true },
  { name: 'an OpenDocument text with a topic', file: path.join(fixtures, 'documents/sci_0036.odt'), topic: 'Наука' },
];

for (const c of cases) {
  test(`${c.name} gives orna-cli's run`, async () => {
    const shown = await runPage(page, { file: c.file, topic: c.topic, drop: c.drop });
    assertSameRun(shown, cliRun(c.file, c.topic));
  });
}

test('a pasted text is analysed as the desktop analyses it, and its protocol saved', async () => {
  const file = path.join(fixtures, 'source/jour_0117.txt');
  const text = new TextDecoder('windows-1251').decode(fs.readFileSync(file));
  const shown = await runPage(page, { text, topic: 'Космос и хоккей' });
  const expected = cliRun(file, 'Космос и хоккей');
  assertSameRun(shown, expected);

  // Every line but the closing one is stamped with the moment it was written.
  const stamp = /^\d{2}\.\d{2}\.\d{4} \d{1,2}:\d{2}:\d{2}$/;
  assert.ok(
    shown.stamps.slice(0, -1).every((s) => stamp.test(s)),
    shown.stamps.join('|'),
  );
  assert.equal(shown.stamps.at(-1), '');

  // The saved protocol: the lines with their stamps, UTF-8 with a byte-order
  // mark, CR LF after every line.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-protocol')]);
  assert.match(download.suggestedFilename(), /^log---\d{2}-\d{2}-\d{4}-\d{1,2}-\d{2}-\d{2}\.txt$/);
  const saved = fs.readFileSync(await download.path());
  const lines = expected.protocol.map((line, i) => shown.stamps[i] + line + '\r\n');
  assert.deepEqual(saved, Buffer.from('\uFEFF' + lines.join('')));
  fs.mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, 'page-1366.png') });
});

test('a text that loses letters to Windows-1251 is analysed with a warning', async () => {
  const file = path.join(fixtures, 'source/sci_0036.txt');
  const text = new TextDecoder('windows-1251').decode(fs.readFileSync(file)) + ' λόγος'.repeat(300);
  const shown = await runPage(page, { text, topic: ' ' });
  assert.equal(shown.messageKind, 'warning');
  assert.match(
    shown.message,
    /^В тексте из поля ввода \d+ из \d+ букв \(около \d+ %\) не помещаются в кодировку Windows-1251/,
  );
  assert.notEqual(shown.verdict, 'stopped');
});

test('a file that is no text gets a message and keeps what was typed', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orna-web-'));
  const binary = path.join(dir, 'picture.txt');
  fs.writeFileSync(binary, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 0, 0, 0x0d, 0, 1, 2, 3]));
  const typed = 'Набранный текст, который не должен пропасть.';
  await page.fill('#text', typed);
  const shown = await runPage(page, { file: binary });
  fs.rmSync(dir, { recursive: true, force: true });
  assert.equal(shown.messageKind, 'error');
  assert.match(shown.message, /picture\.txt/);
  assert.equal(await page.inputValue('#text'), typed);
  assert.equal(await page.isEnabled('#run'), true);
});

test("the user's own lists replace the shipped ones, and broken ones are refused by name", async () => {
  const own = path.join(root, 'tests/fixtures/lists');
  const file = path.join(fixtures, 'source/sci_0036.txt');
  await page.click('#lists-box summary');
  await page.setInputFiles(
    '#lists-files',
    fs.readdirSync(own).map((n) => path.join(own, n)),
  );
  await page.waitForFunction(() => !document.getElementById('lists-reset').hidden);
  assertSameRun(await runPage(page, { file }), cliRun(file, undefined, own));

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orna-lists-'));
  const broken = path.join(dir, 'letterssure.qlv');
  fs.writeFileSync(broken, Buffer.from('xx\r\n12,5\r\n'));
  await page.setInputFiles('#lists-files', broken);
  await page.waitForFunction(() => document.getElementById('lists-state').textContent.includes('letterssure'));
  const shown = await runPage(page, { file });
  fs.rmSync(dir, { recursive: true, force: true });
  assert.equal(shown.messageKind, 'error');
  assert.match(shown.message, /letterssure\.qlv/);

  await page.click('#lists-reset');
  assertSameRun(await runPage(page, { file }), cliRun(file));
});

test("a page once loaded works offline, and a PDF gives orna-cli's run", async () => {
  // The engine, the lists and the PDF reader came while the page opened.
  await browser.context.setOffline(true);
  try {
    const file = path.join(fixtures, 'documents/sci_0036.pdf');
    assertSameRun(await runPage(page, { file }), cliRun(file));
  } finally {
    await browser.context.setOffline(false);
  }
});

test('no request leaves the page origin', () => {
  assert.ok(requests.seen.length > 0);
  assert.deepEqual(requests.foreign(), []);
});
