// The web page against the native orna-cli on one 8 MiB text (the corpus
// texts one after another, cut to the size, as bench/measure.sh makes it):
//   node bench/web_page.mjs [ROUNDS]          (default 5; needs ../shared)
// orna-cli: the whole process `orna-cli --quiet --no-stamp --topic т --lists
// lists FILE`, wall time, and the same with --json --explain. The page
// (build-web/site, scripts/build-web.sh) in Debian's headless Chromium runs
// the text twice: first for the verdict and protocol, then with the
// explanation for the marks and profile. Timed: the engine's call of each
// (their JSON parsed), the worker from the file's bytes to the verdict it
// sends, and inside the page from the click on "Запустить анализ" to the
// first frame with the verdict and to the first frame with the marked text
// and profile. Medians, rounds taken in turn.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, launchChromium } from '../tests/web/browser/harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const rounds = Number(process.argv[2] || 5);
const cli = process.env.ORNA_CLI || path.join(root, 'build/bin/orna-cli');
const site = process.env.ORNA_WEB_SITE || path.join(root, 'build-web/site');
const corpus = process.env.ORNA_CORPUS || path.join(root, '../shared/corpus');

// The 8 MiB text of the other benchmarks, made by the same script.
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orna-web-bench-'));
execFileSync('python3', [path.join(root, 'bench/corpus_text.py'), corpus, dir, '8']);
const file = path.join(dir, '8m.txt');

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const { server, origin } = await serve(site);
const browser = await launchChromium();
const page = await browser.context.newPage();
await page.setViewportSize({ width: 1366, height: 768 });
await page.goto(origin + '/index.html');

const native = [],
  nativeExplain = [],
  engine = [],
  worker = [],
  shown = [],
  explained = [],
  marked = [];
for (let r = 0; r < rounds; ++r) {
  const t0 = process.hrtime.bigint();
  execFileSync(cli, ['--quiet', '--no-stamp', '--topic', 'т', '--lists', 'lists', file], {
    cwd: root,
    maxBuffer: 1 << 28,
  });
  native.push(Number(process.hrtime.bigint() - t0) / 1e9);
  const t1 = process.hrtime.bigint();
  execFileSync(cli, ['--quiet', '--no-stamp', '--topic', 'т', '--lists', 'lists', '--json', '--explain', file], {
    cwd: root,
    maxBuffer: 1 << 30,
  });
  nativeExplain.push(Number(process.hrtime.bigint() - t1) / 1e9);

  await page.fill('#topic', 'т');
  await page.setInputFiles('#file', file);
  await page.waitForSelector('#drop-zone.has-file', { state: 'attached' });
  // Timed inside the page, from the click event to the first frame drawn
  // after the verdict was written, so that the driver's own latency is left out.
  await page.evaluate(() => {
    const verdict = document.getElementById('verdict');
    verdict.textContent = '';
    window.benchClick = null;
    window.benchShown = null;
    document.getElementById('run').addEventListener(
      'click',
      (e) => {
        window.benchClick = e.timeStamp;
      },
      { capture: true, once: true },
    );
    window.benchMarked = null;
    const watch = new MutationObserver(() => {
      watch.disconnect();
      requestAnimationFrame(() => {
        window.benchShown = performance.now();
      });
    });
    watch.observe(verdict, { childList: true, characterData: true, subtree: true });
    const note = document.getElementById('marks-note');
    const marked = new MutationObserver(() => {
      if (!('marked' in note.dataset)) return;
      marked.disconnect();
      requestAnimationFrame(() => {
        window.benchMarked = performance.now();
      });
    });
    marked.observe(note, { attributes: true });
  });
  await page.click('#run');
  await page.waitForFunction(() => window.benchMarked !== null, null, { timeout: 600000 });
  shown.push(await page.evaluate(() => (window.benchShown - window.benchClick) / 1000));
  marked.push(await page.evaluate(() => (window.benchMarked - window.benchClick) / 1000));
  const status = await page.evaluate(() => ({ ...document.getElementById('status').dataset }));
  worker.push(Number(status.seconds));
  engine.push(Number(status.engineSeconds));
  explained.push(Number(status.explainSeconds));
}
await browser.close();
server.close();
fs.rmSync(dir, { recursive: true, force: true });

const f = (x) => x.toFixed(2);
console.log(
  `8 MiB text, medians of ${rounds} rounds (${os.cpus().length} cores, load ${os
    .loadavg()
    .map((x) => x.toFixed(2))
    .join(' ')})`,
);
console.log(`orna-cli (native, whole process)          ${f(median(native))} s`);
console.log(`orna-cli --json --explain                  ${f(median(nativeExplain))} s`);
console.log(
  `page worker: the engine's run              ${f(median(engine))} s   ${f(median(engine) / median(native))}x`,
);
console.log(
  `page status: click to verdict drawn       ${f(median(worker))} s   ${f(median(worker) / median(native))}x`,
);
console.log(`page: click to verdict shown               ${f(median(shown))} s   ${f(median(shown) / median(native))}x`);
console.log(
  `page worker: the engine's explained run    ${f(median(explained))} s   ${f(median(explained) / median(nativeExplain))}x of --explain`,
);
console.log(
  `page: click to marked text and profile     ${f(median(marked))} s   ${f(median(marked) / median(nativeExplain))}x of --explain`,
);
