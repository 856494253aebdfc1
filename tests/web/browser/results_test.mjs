// What the page shows of a run and of many, in Debian's headless Chromium:
// the summary's figures are the protocol's for runs decided at 4.3, 4.11 and
// 4.14; the engine's dialogs whole; a stopped run names its gate; a new
// input clears the last results, a run can be cancelled; a batch of files
// gives the CSV orna-cli --csv prints; an encoding chosen by hand reads as
// orna-cli --encoding reads.
//   node --test tests/web/browser/results_test.mjs
// ORNA_WEB_SITE (default build-web/site), ORNA_CLI (default build/bin/orna-cli).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openPage, closePage, runPage, cliRun, fileHandle, summaryTables } from './harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const site = process.env.ORNA_WEB_SITE || path.join(root, 'build-web/site');
const cli = process.env.ORNA_CLI || path.join(root, 'build/bin/orna-cli');
const documents = path.join(root, 'tests/documents/fixtures');
const texts = path.join(root, 'tests/web/node/fixtures');

let server, origin, browser, page, requests;

before(async () => {
  ({ server, origin, browser, page, requests } = await openPage(site));
});

after(() => closePage({ browser, server }));

// A figure of the protocol's line of a step: "Шаг 3.1 - выполнен. ... - 1,6455%".
function protocolFigure(protocol, step, pattern) {
  const line = protocol.find((l) => l.startsWith(`  Шаг ${step} - выполнен.`));
  assert.ok(line, `the protocol has step ${step}`);
  return line.match(pattern)[1];
}
const SHARE = /Массовая доля - (-?[\d,]+)%/;

const decided = [
  { step: '4.3', file: path.join(documents, 'source/sci_0036.txt') },
  { step: '4.11', file: path.join(documents, 'source/jour_0117.txt') },
  { step: '4.14', file: path.join(texts, 'jour_0016.txt') },
];

for (const c of decided) {
  test(`the summary of a run decided at ${c.step} shows the protocol's figures`, async () => {
    const shown = await runPage(page, { file: c.file });
    const cliResult = cliRun(root, cli, c.file);
    assert.equal(cliResult.decided_at, c.step);
    const protocol = cliResult.protocol;
    assert.deepEqual(shown.protocol, protocol);
    const tables = await summaryTables(page);
    const first = tables['Первый критерий'];
    assert.equal(
      first.find((r) => r[0].includes('шаг 2.4'))[1],
      protocolFigure(protocol, '2.4', /Средняя длина слова - ([\d,]+)/),
    );
    const [, low, high, difference] = tables['Второй критерий'][1];
    assert.equal(low, protocolFigure(protocol, '3.1', SHARE));
    assert.equal(high, protocolFigure(protocol, '3.2', SHARE));
    assert.equal(difference, protocolFigure(protocol, '3.3', /Разность составляет (-?[\d,]+)/));
    const votes = tables['Три голоса'];
    const sure = tables['Надёжные группы'];
    if (c.step === '4.3') {
      assert.equal(votes, undefined);
      assert.equal(sure, undefined);
      assert.match(await page.textContent('#summary-chart'), /Не понадобились: вердикт вынесен на шаге 4\.3\./);
      return;
    }
    // The extended lists' votes: their difference, strong share and ratio
    // are those of steps 4.7, 4.6 and 4.8.
    const vote = (name) => votes.find((r) => r[0].endsWith(name))[1];
    assert.equal(vote('Разность долей'), protocolFigure(protocol, '4.7', /Разность составляет (-?[\d,]+)/));
    assert.equal(vote('Доля сильных групп, %'), protocolFigure(protocol, '4.6', SHARE));
    assert.equal(vote('Отношение долей'), protocolFigure(protocol, '4.8', /Отношение составляет (-?[\d,]+)/));
    if (c.step === '4.11') {
      assert.equal(sure, undefined);
      return;
    }
    // The reliable groups, each against its threshold; the note counts those
    // that reached it.
    assert.ok(sure.length > 2);
    const reached = sure.slice(1).filter((r) => r[4] === 'да').length;
    assert.match(
      await page.textContent('#summary-chart'),
      new RegExp(`Порог достигнут у ${reached} из ${sure.length - 1} групп`),
    );
    for (const r of sure.slice(1))
      assert.equal(r[4] === 'да', Number(r[1].replace(',', '.')) >= Number(r[2].replace(',', '.')), r.join(' '));
  });
}

test('«Сохранить результат» saves the whole result: verdict, dialogs, summary, protocol and every marked word', async () => {
  const file = path.join(texts, 'jour_0016.txt');
  const shown = await runPage(page, { file });
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-result')]);
  assert.match(download.suggestedFilename(), /^result---.*\.html$/);
  const saved = fs.readFileSync(await download.path(), 'utf8');
  const resultPage = await browser.context.newPage();
  await resultPage.setContent(saved);
  const inside = await resultPage.evaluate(() => ({
    verdict: document.querySelector('h2').textContent,
    tables: [...document.querySelectorAll('table caption')].map((c) => c.textContent),
    protocol: [...document.querySelectorAll('.protocol .line')].map((l) => l.textContent),
    marks: document.querySelectorAll('.marked-text span').length,
    text: document.querySelector('.marked-text').textContent.length,
  }));
  await resultPage.close();
  assert.equal(inside.verdict, shown.verdictText);
  assert.deepEqual(inside.tables, ['Первый критерий', 'Второй критерий', 'Три голоса', 'Надёжные группы']);
  assert.deepEqual(inside.protocol, shown.protocol);
  assert.equal(inside.marks, shown.markedSpans);
  // The HTML parser reads CR LF as one line break.
  assert.equal(
    inside.text,
    await page.evaluate(() => document.getElementById('marked-text').textContent.replace(/\r\n/g, '\n').length),
  );
});

test('the unclassified dialog is shown whole, and the verdict gets the focus and is announced', async () => {
  const file = path.join(texts, 'art_0134.txt');
  const shown = await runPage(page, { file });
  assert.equal(shown.verdict, 'unclassified');
  const paragraphs = await page.$$eval('#dialogs .dialog p', (ps) => ps.map((p) => p.textContent));
  assert.deepEqual(paragraphs, [
    cliRun(root, cli, file).dialogs[0].text,
    '1. Некорректно указаны тематика текста и / или ключевые слова. Для успешного исследования потенциальной полисемантичности текста существенное значение имеет частота встречаемости определенных групп слов, и если текст тематически связан с определенными словарными группами, это может негативно влиять на точность получаемых данных.  ',
    '2. Содержимое текста сильно зашумлено нестандартными элементами оформления или разметки. Анализатор может отсекать только обычные элементы и знаки препинания; избыток посторонних символов также способен исказить результаты анализа.',
    '3. Рассматриваемый текст не моностилистичен, т.е. написан в смешанном стиле. Возможно, это образец научно-популярной литературы, или профессионально ориентированная публицистическая статья, в которой активно используется научная  / юридическая терминология, или любой иной текст, в котором случайно или намеренно допущено смешение различных функциональных стилей.',
  ]);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'verdict');
  assert.equal(await page.textContent('#announce'), shown.verdictText);
  // No word said twice: the caption «Результат» is the text's own first word.
  assert.doesNotMatch(await page.textContent('#dialogs'), /Результат: Результат/);
});

test('a pasted text without a topic stops with the gate named, its warning whole; Enter in the topic runs', async () => {
  const text = new TextDecoder('windows-1251').decode(fs.readFileSync(path.join(documents, 'source/sci_0036.txt')));
  const shown = await runPage(page, { text, topic: '' });
  assert.equal(shown.verdict, 'stopped');
  assert.equal(shown.verdictText, 'Анализ остановлен: проверка входных данных: нет темы');
  assert.match(
    await page.textContent('#dialogs'),
    /^Предупреждение анализатора: вы не ввели название текста либо ключевые слова\. .*введите в строку один пробел\.$/,
  );
  assert.match(await page.textContent('#text-count'), /^Знаков: \d{1,3}(\s\d{3})* — достаточно/u);

  await page.fill('#topic', ' ');
  await page.press('#topic', 'Enter');
  await page.waitForFunction(() => document.getElementById('verdict').dataset.verdict === 'formal');
});

test('a new input clears the last results: an error leaves no verdict, and a file chosen during a run stops it', async () => {
  await runPage(page, { file: path.join(documents, 'source/sci_0036.txt') });
  const shown = await runPage(page, { file: path.join(documents, 'documents/jour_0117.doc') });
  assert.equal(shown.messageKind, 'error');
  assert.match(shown.message, /Word 97–2003/);
  assert.equal(await page.isHidden('#results'), true);
  assert.equal(shown.verdictText, '');

  // A file dropped while a run goes on: the run is stopped, and the next one
  // shows the new file only.
  const other = await fileHandle(page, path.join(documents, 'source/jour_0117.txt'));
  await page.setInputFiles('#file', path.join(documents, 'source/sci_0036.txt'));
  await page.evaluate((file) => {
    document.getElementById('run').click();
    const transfer = new DataTransfer();
    transfer.items.add(file);
    document
      .getElementById('text')
      .dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, other);
  assert.equal(await page.isHidden('#results'), true);
  assert.equal(await page.isEnabled('#run'), true);
  assert.match(await page.textContent('#source'), /jour_0117\.txt/);
  const next = await runPage(page, {});
  assert.match(await page.textContent('#verdict-path'), /jour_0117\.txt/);
  assert.equal(next.verdict, 'free');
});

test('«Отменить» stops a run, and the page runs again after it', async () => {
  await page.setInputFiles('#file', path.join(documents, 'source/sci_0036.txt'));
  await page.evaluate(() => {
    document.getElementById('run').click();
    document.getElementById('cancel').click();
  });
  assert.equal(await page.textContent('#status'), 'анализ отменён');
  assert.equal(await page.isHidden('#cancel'), true);
  await page.waitForTimeout(1000);
  assert.equal(await page.isHidden('#results'), true, 'no result comes after the cancel');
  const shown = await runPage(page, {});
  assert.equal(shown.verdict, 'formal');
});

test('an encoding chosen by hand reads the text as orna-cli --encoding reads it', async () => {
  const file = path.join(documents, 'koi8-r/jour_0117.txt');
  for (const encoding of ['koi8-r', 'windows-1251']) {
    await page.selectOption('#encoding', encoding);
    const shown = await runPage(page, { file });
    const expected = cliRun(root, cli, file, { encoding });
    assert.deepEqual(shown.protocol, expected.protocol, encoding);
    for (const w of expected.warnings || []) assert.ok(shown.message.includes(w), `${encoding}: ${shown.message}`);
  }
  await page.selectOption('#encoding', '');
});

test('many files at once give the results table and the CSV orna-cli --csv prints', async () => {
  const files = [
    path.join(texts, 'art_0134.txt'),
    path.join(texts, 'binary.txt'),
    path.join(texts, 'jour_0016.txt'),
    path.join(documents, 'documents/jour_0117.docx'),
    path.join(documents, 'source/sci_0036.txt'),
    path.join(texts, 'too-short.txt'),
  ];
  await page.fill('#topic', '');
  await page.setInputFiles('#file', files);
  await page.click('#run');
  await page.waitForFunction(() => !document.getElementById('save-csv').disabled, null, { timeout: 120000 });
  const rows = await page.$$eval('#batch-table tbody tr', (trs) =>
    trs.map((tr) => [...tr.cells].map((c) => c.textContent)),
  );
  assert.equal(rows.length, files.length);
  assert.match(rows[1][1], /нулевые байты.*binary\.txt/);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-csv')]);
  assert.match(download.suggestedFilename(), /^results---.*\.csv$/);
  const saved = fs.readFileSync(await download.path());
  // orna-cli stops at a file it cannot read; the page goes on, and leaves it
  // out of the CSV as orna-cli leaves it out of its table.
  const readable = files.filter((f) => !f.endsWith('binary.txt'));
  const expected = execFileSync(cli, ['--csv', ...readable], { cwd: root, stdio: ['ignore', 'pipe', 'ignore'] });
  assert.deepEqual(saved, expected);
  assert.match(await page.textContent('#batch-note'), /Проанализировано файлов: 5 из 6/);
});

test('no request leaves the page origin', () => {
  assert.ok(requests.seen.length > 0);
  assert.deepEqual(requests.foreign(), []);
});
