// The WebAssembly engine gives what orna-cli --json --explain --no-stamp
// gives, byte for byte: texts in every encoding, texts stopped at the input
// checks, a topic that makes the run take groups out, documents' text, and
// the failures a file or a list can bring.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm, mkdir, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { before, describe, test } from 'node:test';

import { createAnalyser, isPdf } from '../../../web/src/analyser.mjs';
import {
  CORPUS,
  HAS_CORPUS,
  DOCUMENT_FIXTURES,
  ENGINE,
  FIXTURES,
  ROOT,
  assertSameLine,
  ornaCli,
  projectAnalyser,
  projectLists,
  webAnalyse,
} from './support.mjs';

const rel = (p) => path.relative(ROOT, p);
const documentsFixture = (dir, name) => rel(path.join(DOCUMENT_FIXTURES, dir, name));
const fixture = (name) => rel(path.join(FIXTURES, name));

let analyser;
before(async () => {
  analyser = await projectAnalyser();
});

describe('a plain-text file gives the line orna-cli gives', () => {
  // file, orna-cli's options, and what the case is there for.
  const cases = [
    [documentsFixture('source', 'jour_0117.txt'), [], 'Windows-1251, decided at 4.11'],
    [documentsFixture('source', 'sci_0036.txt'), [], 'Windows-1251, decided at 4.3'],
    [fixture('art_0134.txt'), [], 'Windows-1251, unclassified at 4.14 after the reliable groups'],
    [fixture('jour_0016.txt'), [], 'Windows-1251, free at 4.14'],
    [documentsFixture('source', 'jour_0117.txt'), ['--topic', 'день'], 'a topic that takes groups out (4.4)'],
    [documentsFixture('source', 'jour_0117.txt'), ['--topic', 'ДЕНЬ Ёлка'], 'a topic in capitals'],
    [documentsFixture('source', 'jour_0117.txt'), ['--topic', ''], 'an empty topic stops the run'],
    [documentsFixture('source', 'jour_0117.txt'), ['--explain-window', '10'], 'the smallest profile window'],
    [documentsFixture('koi8-r', 'jour_0117.txt'), [], 'KOI8-R found from the bytes'],
    [documentsFixture('cp866', 'sci_0036.txt'), [], 'CP866 found from the bytes'],
    [documentsFixture('maccyrillic', 'jour_0117.txt'), [], 'Mac Cyrillic found from the bytes'],
    [fixture('jour_0117.iso-8859-5.txt'), [], 'ISO-8859-5 found from the bytes'],
    [documentsFixture('utf-8', 'jour_0117.txt'), [], 'UTF-8'],
    [documentsFixture('utf-8-bom', 'sci_0036.txt'), [], 'UTF-8 with a byte-order mark'],
    [documentsFixture('utf-16le', 'jour_0117.txt'), [], 'UTF-16LE with a byte-order mark'],
    [documentsFixture('utf-16be', 'sci_0036.txt'), [], 'UTF-16BE with a byte-order mark'],
    [documentsFixture('koi8-r', 'jour_0117.txt'), ['--encoding', 'cp866'], 'a wrong encoding chosen by the user'],
    [fixture('outside-cp1251.txt'), [], 'characters outside Windows-1251 become ? and are counted'],
    [fixture('too-short.txt'), [], 'a text under 5000 bytes stops at the input checks'],
    [fixture('ascii.txt'), ['--topic', ' '], 'ASCII only, reported as Windows-1251'],
  ];
  for (const [file, options, what] of cases) {
    test(`${what} (${file} ${options.join(' ')})`, async () => {
      const expected = await ornaCli(['--json', '--explain', '--no-stamp', ...options, file]);
      assert.equal(expected.status, 0, expected.stderr);
      const option = (name) => {
        const i = options.indexOf(name);
        return i < 0 ? undefined : options[i + 1];
      };
      const line = analyser.analyseToJson(await readFile(path.join(ROOT, file)), {
        fileName: file,
        topic: option('--topic'),
        encoding: option('--encoding'),
        explain: true,
        explainWindow: option('--explain-window'),
      });
      assertSameLine(assert, `${line}\n`, expected.stdout, what);
    });
  }
});

describe('a short text in a code page', () => {
  // A few hundred bytes give the statistics little to go on: Mac Cyrillic
  // then differs from Windows-1251 in a handful of bytes (capitals and я).
  test('is read in the page orna-cli reads it in', async () => {
    const dir = await mkdtemp(path.join(tmpdir(), 'orna-web-short-'));
    try {
      for (const [name, size] of [
        ['art_0134.txt', 350],
        ['jour_0016.txt', 250],
      ]) {
        const start = (await readFile(path.join(FIXTURES, name))).subarray(0, size);
        for (const page of ['windows-1251', 'koi8-r', 'cp866', 'maccyrillic', 'iso-8859-5']) {
          const file = path.join(dir, `${page}-${name}`);
          await writeFile(file, execFileSync('iconv', ['-c', '-f', 'cp1251', '-t', page], { input: start }));
          const expected = await ornaCli(['--json', '--no-stamp', '--topic', 'x', file]);
          const line = analyser.analyseToJson(await readFile(file), { fileName: file, topic: 'x' });
          assertSameLine(assert, `${line}\n`, expected.stdout, file);
        }
      }
    } finally {
      await rm(dir, { recursive: true });
    }
  });
});

describe('the node entry', () => {
  test('prints the line orna-cli prints, without --explain as well', async () => {
    const file = documentsFixture('utf-16le', 'sci_0036.txt');
    for (const options of [[], ['--explain'], ['--topic', 'день', '--explain', '--explain-window', '50']]) {
      const expected = await ornaCli(['--json', '--no-stamp', ...options, file]);
      const actual = await webAnalyse([file, ...options]);
      assert.equal(actual.status, 0, actual.stderr);
      assertSameLine(assert, actual.stdout, expected.stdout, options.join(' '));
    }
  });

  test("reads every document orna-cli reads as orna-cli reads it, RTF with orna-cli's own reader", async () => {
    for (const name of ['sci_0036', 'jour_0117']) {
      for (const ext of ['docx', 'odt', 'rtf', 'pdf', 'epub', 'fb2', 'fb2.zip', 'html']) {
        const file = documentsFixture('documents', `${name}.${ext}`);
        const expected = await ornaCli(['--json', '--no-stamp', '--explain', file]);
        const actual = await webAnalyse([file, '--explain']);
        assert.equal(actual.status, 0, `${file}: ${actual.stderr}`);
        assertSameLine(assert, actual.stdout, expected.stdout, file);
      }
    }
    // An RTF of 200 000 nested groups comes out as orna-cli makes of it.
    const dir = await mkdtemp(path.join(tmpdir(), 'orna-web-'));
    try {
      const broken = path.join(dir, 'broken.rtf');
      await writeFile(broken, '{\\rtf1' + '{'.repeat(200000));
      const expected = await ornaCli(['--json', '--no-stamp', broken]);
      const actual = await webAnalyse([broken]);
      assert.equal(actual.status, expected.status);
      assert.equal(actual.stderr.replace(/^web-analyse: /, ''), expected.stderr.replace(/^orna-cli: /, ''));
    } finally {
      await rm(dir, { recursive: true });
    }
  });

  test("a text that lost letters to Windows-1251 gets orna-cli's warning and is still analysed", async () => {
    for (const file of [fixture('greek.txt'), fixture('outside-cp1251.txt')]) {
      const expected = await ornaCli(['--json', '--no-stamp', file]);
      const actual = await webAnalyse([file]);
      assert.equal(actual.status, 0);
      assertSameLine(assert, actual.stdout, expected.stdout, file);
      assert.equal(actual.stderr.replace(/^web-analyse: /, ''), expected.stderr.replace(/^orna-cli: /, ''));
    }
  });

  test("a file that cannot be read is refused with orna-cli's message and status", async () => {
    const dir = await mkdtemp(path.join(tmpdir(), 'orna-web-'));
    try {
      for (const file of [fixture('binary.txt'), path.join(dir, 'нет-такого.txt'), dir]) {
        const expected = await ornaCli(['--json', '--no-stamp', file]);
        const actual = await webAnalyse([file]);
        assert.equal(actual.stdout, '');
        assert.equal(actual.status, expected.status, file);
        assert.equal(actual.stderr.replace(/^web-analyse: /, ''), expected.stderr.replace(/^orna-cli: /, ''));
      }
    } finally {
      await rm(dir, { recursive: true });
    }
  });
});

describe('documents', () => {
  test("a document's bytes are read by the engine's own readers, as orna-cli reads them", async () => {
    for (const name of ['jour_0117.docx', 'sci_0036.fb2.zip', 'jour_0117.rtf']) {
      const file = documentsFixture('documents', name);
      const expected = await ornaCli(['--json', '--explain', '--no-stamp', file]);
      const line = analyser.analyseToJson(await readFile(path.join(ROOT, file)), { fileName: file, explain: true });
      assertSameLine(assert, `${line}\n`, expected.stdout, name);
    }
  });

  test('a typed text is plain text whatever it looks like, its empty lines kept', () => {
    const text = '<html><body>Первая строка\n\nВторая\n';
    const typed = analyser.analyseText(text, { topic: ' ' });
    assert.equal(typed.format, 'txt');
    assert.equal(typed.metrics.symbols, text.replaceAll('\n', '\r\n').length);
    // The same bytes in a file are a web page, as orna-cli reads them.
    assert.equal(analyser.analyse(new TextEncoder().encode(text), { topic: ' ' }).format, 'html');
  });
});

describe('the corpus in every code page the detector knows', () => {
  // A handful of labelled texts of each kind, re-encoded: the page finds
  // the code page orna-cli finds and gives its line.
  test('gives the line orna-cli gives', { skip: !HAS_CORPUS && 'no corpus beside the project' }, async () => {
    const dir = await mkdtemp(path.join(tmpdir(), 'orna-web-pages-'));
    try {
      const { readdir } = await import('node:fs/promises');
      const all = (await readdir(CORPUS, { recursive: true })).filter((f) => f.endsWith('.txt')).sort();
      const chosen = [0, 1, 2, 3, 4].map((i) => all[Math.floor((i * all.length) / 5)]);
      for (const rel of chosen) {
        const source = await readFile(path.join(CORPUS, rel));
        for (const page of ['windows-1251', 'koi8-r', 'cp866', 'maccyrillic', 'iso-8859-5', 'utf-8', 'utf-16']) {
          const file = path.join(dir, `${page}-${path.basename(rel)}`);
          await writeFile(file, execFileSync('iconv', ['-c', '-f', 'cp1251', '-t', page], { input: source }));
          const expected = await ornaCli(['--json', '--no-stamp', file]);
          const actual = await webAnalyse([file]);
          assert.equal(actual.status, expected.status, file);
          assertSameLine(assert, actual.stdout, expected.stdout, file);
        }
      }
    } finally {
      await rm(dir, { recursive: true });
    }
  });
});

describe('the run as it goes', () => {
  test('every protocol line is heard as it is added, and the progress reaches the end', async () => {
    const bytes = await readFile(path.join(DOCUMENT_FIXTURES, 'source/jour_0117.txt'));
    const lines = [];
    const progress = [];
    const result = analyser.analyse(bytes, {
      fileName: 'jour_0117.txt',
      onProtocolLine: (message, stamp) => lines.push([message, stamp]),
      onProgress: (fraction) => progress.push(fraction),
    });
    assert.deepStrictEqual(
      lines.map(([message]) => message),
      result.protocol,
    );
    assert.match(lines[0][1], /^\d\d\.\d\d\.\d{4}( \d{1,2}:\d\d:\d\d)?$/);
    assert.ok(progress.length >= 2);
    assert.deepStrictEqual(
      [...progress].sort((a, b) => a - b),
      progress,
    );
    assert.equal(progress.at(-1), 1);
  });

  test('an explained run hands over its record before the explanation', async () => {
    const bytes = await readFile(path.join(DOCUMENT_FIXTURES, 'source/jour_0117.txt'));
    const early = [];
    const explained = analyser.analyse(bytes, {
      fileName: 'jour_0117.txt',
      explain: true,
      onRecord: (r) => early.push(r),
    });
    assert.equal(early.length, 1);
    assert.deepStrictEqual(early[0], analyser.analyse(bytes, { fileName: 'jour_0117.txt' }));
    const { explain, ...withoutExplanation } = explained;
    assert.deepStrictEqual(withoutExplanation, early[0]);
    assert.ok(explain.marks.length > 0);
    // Without the explanation there is nothing to hand over early.
    analyser.analyse(bytes, { fileName: 'jour_0117.txt', onRecord: (r) => early.push(r) });
    assert.equal(early.length, 1);
  });

  test('packed marks are the marks of the line, and the line is the same', async () => {
    const bytes = await readFile(path.join(DOCUMENT_FIXTURES, 'source/jour_0117.txt'));
    const options = { fileName: 'jour_0117.txt', topic: 'информационные системы', explain: true };
    const plain = analyser.analyse(bytes, options);
    const packed = analyser.analyse(bytes, { ...options, packMarks: true });
    const { marks } = packed.explain;
    assert.ok(marks.starts instanceof Uint32Array && marks.kinds instanceof Uint8Array);
    assert.equal(marks.count, plain.explain.marks.length);
    const kinds = ['weak', 'strong', 'service', 'reliable'];
    const unpacked = Array.from({ length: marks.count }, (_, i) => ({
      start: marks.starts[i],
      length: marks.lengths[i],
      kind: kinds[marks.kinds[i]],
      group: marks.groups[marks.groupIds[i]],
    }));
    assert.deepStrictEqual(unpacked, plain.explain.marks);
    assert.deepStrictEqual(
      { ...packed, explain: { ...packed.explain, marks: [] } },
      { ...plain, explain: { ...plain.explain, marks: [] } },
    );
    assert.equal(
      analyser.analyseToJson(bytes, { ...options, packMarks: true }),
      analyser.analyseToJson(bytes, options),
    );
  });

  test('a file read into the engine a piece at a time runs as its bytes do, once', async () => {
    const bytes = await readFile(path.join(DOCUMENT_FIXTURES, 'source/jour_0117.txt'));
    const options = { fileName: 'jour_0117.txt', explain: true, packMarks: true, details: true };
    const expected = analyser.analyse(bytes, options);
    const staged = await analyser.stageFile(new Blob([bytes]));
    assert.equal(staged.size, bytes.length);
    assert.equal(isPdf(staged.head), false);
    assert.deepStrictEqual(analyser.analyse(staged, options), expected);
    // A run takes the staged bytes: they do not serve a second one.
    assert.throws(() => analyser.analyse(staged, options), /прочитан/);
    // An empty file is staged as empty; a PDF's bytes are handed back whole.
    assert.equal((await analyser.stageFile(new Blob([]))).size, 0);
    const pdf = new TextEncoder().encode('%PDF-1.4 не настоящий');
    const stagedPdf = await analyser.stageFile(new Blob([pdf]));
    assert.equal(isPdf(stagedPdf.head), true);
    assert.deepStrictEqual(analyser.takeStaged(stagedPdf), pdf);
  });

  test('a file whose reading fails is refused with its error, and the next file reads', async () => {
    const failing = { size: 10, slice: () => ({ arrayBuffer: () => Promise.reject(new Error('нет файла')) }) };
    await assert.rejects(analyser.stageFile(failing), /нет файла/);
    const bytes = await readFile(path.join(FIXTURES, 'too-short.txt'));
    assert.deepStrictEqual(
      analyser.analyse(await analyser.stageFile(new Blob([bytes])), { fileName: 'too-short.txt' }),
      analyser.analyse(bytes, { fileName: 'too-short.txt' }),
    );
  });

  test('runs do not carry figures over to the next text', async () => {
    const long = await readFile(path.join(DOCUMENT_FIXTURES, 'source/jour_0117.txt'));
    const short = await readFile(path.join(FIXTURES, 'too-short.txt'));
    const alone = analyser.analyse(short, { fileName: 'too-short.txt' });
    analyser.analyse(long, { fileName: 'jour_0117.txt' });
    assert.deepStrictEqual(analyser.analyse(short, { fileName: 'too-short.txt' }), alone);
  });

  test('a profile window out of range is refused', () => {
    for (const window of [9, 1000001, 12.5, 'десять'])
      assert.throws(
        () => analyser.analyse(new Uint8Array([0x41]), { explain: true, explainWindow: window }),
        RangeError,
      );
  });
});

describe('the word lists', () => {
  // The engine checks the lists as orna-cli --check-lists does; a folder
  // named lists gives the same names in the message.
  async function checkBoth(change) {
    const dir = await mkdtemp(path.join(tmpdir(), 'orna-web-lists-'));
    try {
      await mkdir(path.join(dir, 'lists'));
      const lists = await projectLists();
      change(lists);
      for (const [name, bytes] of lists) await writeFile(path.join(dir, 'lists', name), bytes);
      const expected = await ornaCli(['--check-lists', 'lists'], { cwd: dir });
      assert.notEqual(expected.status, 0);
      await assert.rejects(createAnalyser({ lists, engineUrl: pathToFileURL(ENGINE) }), (error) => {
        assert.equal(`[Ошибка] ${error.message}\n`, expected.stderr);
        return true;
      });
      // A folder the user named is named in the message as orna-cli names it.
      const named = await ornaCli(['--check-lists', path.join(dir, 'lists')]);
      const actual = await webAnalyse([fixture('ascii.txt'), '--lists', path.join(dir, 'lists')]);
      assert.equal(actual.stdout, '');
      assert.equal(actual.stderr.replace(/^web-analyse: /, '[Ошибка] '), named.stderr);
    } finally {
      await rm(dir, { recursive: true });
    }
  }

  test('a missing list is named', () => checkBoth((lists) => lists.delete('letterslowadd.qlv')));
  test('a threshold that is not a number is named with its line', () =>
    checkBoth((lists) => {
      const sure = Buffer.from(lists.get('letterssure.qlv'))
        .toString('latin1')
        .replace(/\d+(\.\d+)?/, '1,5');
      lists.set('letterssure.qlv', Buffer.from(sure, 'latin1'));
    }));
});
