// The page's engine keeps the desktop's budgets, since it reads documents
// with the desktop's own readers: the bombs of tests/documents/make_bombs.py
// are refused (or read whole) as orna-cli refuses or reads them, in its
// words; a PDF, whose text layer pdf.js reads in the page, keeps the page
// cap and the time budget the engine gives.
//   node --test tests/web/page/budgets_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { readPdfLayer } from '../../../web/src/pdf-layer.mjs';
import { ornaCli, projectAnalyser, webAnalyse } from '../node/support.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const webRequire = createRequire(path.join(root, 'web/package.json'));
const pdfjs = await import(pathToFileURL(webRequire.resolve('pdfjs-dist/legacy/build/pdf.mjs')).href);

// The bombs whose reading is bounded by the readers' own budgets, made by
// the desktop's generator.
const BOMBS = [
  'a-elements.docx',
  'a-elements.fb2.zip',
  'br-chapter.epub',
  'attributes.html',
  'attributes.epub',
  'font-tags.html',
  'doctype.epub',
];

test('the bombs are refused, or read whole, as orna-cli refuses or reads them', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orna-web-bombs-'));
  try {
    execFileSync('python3', [
      '-c',
      `import sys; sys.path.insert(0, ${JSON.stringify(path.join(root, 'tests/documents'))})
import make_bombs
wanted = set(sys.argv[2:])
for name, data in make_bombs.bombs():
    if name in wanted:
        open(sys.argv[1] + "/" + name, "wb").write(data)
    if not (wanted - {n for n in wanted if __import__("os").path.exists(sys.argv[1] + "/" + n)}):
        break`,
      dir,
      ...BOMBS,
    ]);
    for (const name of BOMBS) {
      const file = path.join(dir, name);
      const expected = await ornaCli(['--json', '--no-stamp', '--topic', 'x', file]);
      const actual = await webAnalyse([file, '--topic', 'x']);
      assert.equal(actual.status, expected.status, name);
      assert.equal(actual.stdout, expected.stdout, name);
      assert.equal(actual.stderr.replace(/^web-analyse: /, ''), expected.stderr.replace(/^orna-cli: /, ''), name);
    }
    // The page of 300 unclosed <font> tags is read to its end, not cut.
    const fonts = JSON.parse((await webAnalyse([path.join(dir, 'font-tags.html'), '--topic', 'x'])).stdout);
    assert.ok(fonts.metrics.words > 1990, `${fonts.metrics.words} words`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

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
// Pages that all draw one content stream, as the 19 999-page bomb does.
function sharedContent(pages, lines) {
  const content = 'BT /F 12 Tf 10 10 Td (word word word) Tj ET\n'.repeat(lines);
  const kids = Array.from({ length: pages }, (_, i) => `${5 + i} 0 R`).join(' ');
  return pdf([
    '<< /Type /Catalog /Pages 2 0 R >>',
    `<< /Type /Pages /Kids [${kids}] /Count ${pages} >>`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
    ...Array(pages).fill(
      '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F 3 0 R >> >> >>',
    ),
  ]);
}

test("a PDF past its page cap or its time budget is refused in the engine's words", async () => {
  const analyser = await projectAnalyser();
  const { budgets } = analyser.facts;
  const refusal = async (bytes, changed) => {
    const layer = await readPdfLayer(bytes, pdfjs, { ...budgets, ...changed });
    try {
      analyser.analysePdf(layer, { fileName: 'x.pdf', topic: 'x' });
    } catch (e) {
      assert.equal(e.name, 'TextReadError');
      return e.message;
    }
    return null;
  };
  assert.equal(
    await refusal(sharedContent(3, 10), { pdfMaxPages: 2 }),
    `не удалось прочитать x.pdf: в PDF больше ${budgets.pdfMaxPages.toLocaleString('ru-RU').replace(/\s/g, ' ')} страниц: такой документ не читается`,
  );
  assert.match(
    await refusal(sharedContent(400, 4000), { pdfSeconds: 0.05 }),
    /^не удалось прочитать x\.pdf: разбор PDF превысил бюджет работы \(\d+ с процессорного времени\)/,
  );
  // Within both, the text is read.
  const layer = await readPdfLayer(sharedContent(2, 10), pdfjs, budgets);
  assert.match(layer.pages[0].texts.join(''), /^word word word/);
});
