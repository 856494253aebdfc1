// The page's small texts and counts (web/src/page-text.mjs): a typed text's
// length as the run counts it, sizes and seconds as the page writes them, a
// CSV line split back into its cells, the engine's dialogs laid out whole,
// and when a phone is warned of a large text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  textBytes,
  formatSize,
  formatSeconds,
  csvFields,
  dialogParts,
  phoneMayNotHold,
} from '../../../web/src/page-text.mjs';

test('a typed text counts as the run reads it: CR LF line ends, a surrogate pair one byte', () => {
  for (const [text, bytes] of [
    ['', 0],
    ['абв', 3],
    ['а\nб', 4],
    ['а\r\nб', 4],
    ['а\rб', 4],
    ['😀x', 2],
    ['\n\n', 4],
  ]) {
    assert.equal(textBytes(text), bytes, JSON.stringify(text));
  }
});

test('sizes, seconds and CSV cells as the page writes and reads them', () => {
  assert.equal(formatSize(512), '512 Б');
  assert.equal(formatSize(1536), '1,5 КиБ');
  assert.equal(formatSize(8 * 1024 * 1024), '8 МиБ');
  assert.equal(formatSeconds(0.001), '0,01');
  assert.equal(formatSeconds(0.234), '0,23');
  assert.equal(formatSeconds(12.34), '12,3');
  assert.deepEqual(csvFields('a.txt;  a;остановлен;;;\r\n'), ['a.txt', '  a', 'остановлен', '', '', '']);
  assert.deepEqual(csvFields('"x;y";"say ""hi""";z'), ['x;y', 'say "hi"', 'z']);
});

test("a dialog's caption is not said twice, and the unclassified dialog has its three reasons", () => {
  const engineDialog = {
    text: 'Результат анализа: однозначно отнести текст к свободным или формальным книжным стилям не удалось. Возможные причины: ',
    reasons: ['1. …', '2. …', '3. …'],
  };
  const unclassified = dialogParts({ caption: 'Результат', text: engineDialog.text }, engineDialog);
  assert.equal(unclassified.heading, '');
  assert.deepEqual(unclassified.lines.slice(1), engineDialog.reasons);
  assert.equal(dialogParts({ caption: 'Ошибка', text: 'Ошибка анализатора: нет списка' }).heading, '');
  assert.deepEqual(dialogParts({ caption: 'О программе', text: 'ОРНА\r\n\r\nверсия' }), {
    heading: 'О программе',
    lines: ['ОРНА', '', 'версия'],
  });
});

test('a phone is warned before a text it is unlikely to hold', () => {
  const MiB = 1024 * 1024;
  assert.equal(phoneMayNotHold(100 * MiB, { deviceMemory: 2 }, true), true);
  assert.equal(phoneMayNotHold(5 * MiB, { deviceMemory: 2 }, true), false);
  assert.equal(phoneMayNotHold(100 * MiB, {}, true), true); // a touch screen, memory unknown
  assert.equal(phoneMayNotHold(100 * MiB, {}, false), false); // a computer
  assert.equal(phoneMayNotHold(100 * MiB, { deviceMemory: 8 }, true), false);
});
