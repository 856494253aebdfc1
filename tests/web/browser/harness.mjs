// What the browser test and the screenshot script share: the built site
// served from 127.0.0.1 on a free port, and Debian's Chromium driven by
// playwright-core, which downloads no browser of its own. Every request the
// page makes is recorded, so that one to another origin fails the run.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
  '.qlv': 'application/octet-stream',
  '.txt': 'text/plain; charset=utf-8',
  '.map': 'application/json',
};

export function serve(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = path.join(root, decodeURIComponent(url.pathname));
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => resolve({ server, origin: `http://127.0.0.1:${server.address().port}` })),
  );
}

export async function launchChromium() {
  // playwright-core lives in web/node_modules.
  const require = createRequire(new URL('../../../web/package.json', import.meta.url));
  const { chromium } = require('playwright-core');
  const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
  if (!fs.existsSync(executablePath)) throw new Error(`no Chromium at ${executablePath} (apt-get install chromium)`);
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'orna-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath,
    headless: true,
    // A container's small /dev/shm would crash the renderer on a long text.
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-dev-shm-usage',
    ],
    acceptDownloads: true,
  });
  return {
    context,
    userDataDir,
    async close() {
      await context.close();
      fs.rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

// Records every request of the page and its workers; foreign() lists those
// that went anywhere but origin.
export function recordRequests(context, origin) {
  const seen = [];
  context.on('request', (request) => seen.push(request.url()));
  return {
    seen,
    foreign: () =>
      seen.filter((url) => !url.startsWith(origin + '/') && !url.startsWith('data:') && !url.startsWith('blob:')),
  };
}

// The site served from 127.0.0.1, Chromium, every request recorded, and the
// page open at 1366×768: what each browser test starts from.
export async function openPage(site) {
  const { server, origin } = await serve(site);
  const browser = await launchChromium();
  const requests = recordRequests(browser.context, origin);
  const page = await browser.context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.goto(origin + '/index.html');
  return { server, origin, browser, page, requests };
}

export async function closePage({ browser, server }) {
  await browser?.close();
  server?.close();
}

// Runs the page on one input and waits for the run's end: a result or a message.
// A file is chosen with the file chooser, or with drop: true dropped on the
// text area, as a file dragged from a file manager is.
export async function runPage(page, { file, text, topic, drop = false }) {
  await page.fill('#topic', topic ?? '');
  if (file && drop) {
    const bytes = fs.readFileSync(file).toString('base64');
    const dataTransfer = await page.evaluateHandle(
      ([name, b64]) => {
        const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([data], name));
        return transfer;
      },
      [path.basename(file), bytes],
    );
    await page.dispatchEvent('#text', 'drop', { dataTransfer });
    await page.waitForSelector('#drop-zone.has-file', { state: 'attached' });
  } else if (file) {
    await page.setInputFiles('#file', file);
    await page.waitForSelector('#drop-zone.has-file', { state: 'attached' });
  }
  if (text !== undefined) await page.fill('#text', text);
  await page.evaluate(() => {
    document.getElementById('verdict').textContent = '';
    document.getElementById('message').hidden = true;
  });
  await page.click('#run');
  await page.waitForFunction(
    () => {
      const msg = document.getElementById('message');
      // A result is whole once its marked text is drawn, which follows the verdict.
      const drawn =
        document.getElementById('verdict').textContent !== '' &&
        'marked' in document.getElementById('marks-note').dataset;
      return drawn || (!msg.hidden && msg.dataset.kind === 'error');
    },
    null,
    { timeout: 120000 },
  );
  return page.evaluate(() => ({
    verdict: document.getElementById('verdict').dataset.verdict ?? null,
    verdictText: document.getElementById('verdict').textContent,
    protocol: [...document.querySelectorAll('#protocol li .line')].map((line) => line.textContent),
    stamps: [...document.querySelectorAll('#protocol li .stamp')].map((stamp) => stamp.textContent),
    counts: Object.fromEntries(
      [...document.querySelectorAll('#legend .count')].map((c) => [c.dataset.kind, Number(c.dataset.value)]),
    ),
    marked: Number(document.getElementById('marks-note').dataset.marked),
    markedSpans: document.querySelectorAll('#marked-text span').length,
    message: document.getElementById('message').hidden ? null : document.getElementById('message').textContent,
    messageKind: document.getElementById('message').dataset.kind ?? null,
  }));
}

// What orna-cli says of a file, run from the project folder root for its
// lists: the JSON object of --json --explain --no-stamp.
export function cliRun(root, cli, file, { topic, lists, encoding } = {}) {
  const args = ['--json', '--explain', '--no-stamp'];
  if (topic !== undefined) args.push('--topic', topic);
  if (lists) args.push('--lists', lists);
  if (encoding) args.push('--encoding', encoding);
  return JSON.parse(
    execFileSync(cli, [...args, file], {
      cwd: root,
      maxBuffer: 1 << 28,
      stdio: ['ignore', 'pipe', 'ignore'],
    }).toString(),
  );
}

// Drops a file on the text area as a file manager would, from inside the
// page (so that it can come in the same task as a click).
export async function fileHandle(page, file) {
  const b64 = fs.readFileSync(file).toString('base64');
  return page.evaluateHandle(
    ([name, data]) => new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name),
    [path.basename(file), b64],
  );
}

// The tables of the summary, by caption: their rows of cells, header first.
export function summaryTables(page) {
  return page.evaluate(() =>
    Object.fromEntries(
      [...document.querySelectorAll('#summary-chart table')].map((t) => [
        t.caption.textContent,
        [...t.rows].map((r) => [...r.cells].map((c) => c.textContent)),
      ]),
    ),
  );
}
