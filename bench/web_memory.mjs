// The page's memory for one large text: the 8 MiB text of the other
// benchmarks (the corpus texts one after another, cut to the size) chosen
// on the page in Debian's headless Chromium and analysed to its marked text
// and profile. Measured from /proc: the tab's renderer process (the page and
// its worker live in it), its peak resident size and its resident size once
// the result is drawn, against the text's size. The peak is the larger of
// the kernel's high-water mark (VmHWM) and the resident size read every few
// milliseconds during the run: the high-water mark is brought up to date
// lazily, and missed the peak when the page ends its worker after a run.
//   node bench/web_memory.mjs [MIB]        (default 8; needs ../shared)
// ORNA_WEB_SITE names the built page (default build-web/site).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, launchChromium } from '../tests/web/browser/harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const mib = Number(process.argv[2] || 8);
const site = process.env.ORNA_WEB_SITE || path.join(root, 'build-web/site');
const corpus = process.env.ORNA_CORPUS || path.join(root, '../shared/corpus');

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orna-web-memory-'));
execFileSync('python3', [path.join(root, 'bench/corpus_text.py'), corpus, dir, String(mib)]);
const file = path.join(dir, `${mib}m.txt`);
const size = fs.statSync(file).size;

// The renderer processes of this browser (its user-data folder is in their
// command lines), with their sizes in KiB.
function renderers(profile) {
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    let cmdline;
    try {
      cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    } catch {
      continue;
    }
    if (!cmdline.includes('--type=renderer') || !cmdline.includes(profile)) continue;
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    const kib = (key) => Number((status.match(new RegExp(`^${key}:\\s+(\\d+)`, 'm')) || [0, 0])[1]);
    found.push({ pid, peak: kib('VmHWM'), rss: kib('VmRSS') });
  }
  return found;
}

const { server, origin } = await serve(site);
const browser = await launchChromium();
const page = await browser.context.newPage();
await page.setViewportSize({ width: 1366, height: 768 });
await page.goto(origin + '/index.html');
await page.fill('#topic', 'т');
await page.setInputFiles('#file', file);
await page.waitForSelector('#drop-zone.has-file', { state: 'attached' });
const before = renderers(browser.userDataDir);
// Two runs of the same text: the second shows whether a run leaves anything
// behind for the next.
const after = [];
for (let run = 0; run < 2; ++run) {
  await page.evaluate(() => {
    delete document.getElementById('marks-note').dataset.marked;
  });
  const sampled = new Map(); // pid → the largest resident size seen, KiB
  const pids = renderers(browser.userDataDir).map((p) => p.pid);
  const sampler = setInterval(() => {
    for (const pid of pids) {
      try {
        const kib = Number(fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)/m)[1]);
        sampled.set(pid, Math.max(sampled.get(pid) || 0, kib));
      } catch {
        // the process has gone
      }
    }
  }, 3);
  await page.click('#run');
  await page.waitForFunction(() => 'marked' in document.getElementById('marks-note').dataset, null, {
    timeout: 600000,
  });
  await page.waitForTimeout(2000);
  clearInterval(sampler);
  after.push(renderers(browser.userDataDir).map((p) => ({ ...p, peak: Math.max(p.peak, sampled.get(p.pid) || 0) })));
}
await browser.close();
server.close();
fs.rmSync(dir, { recursive: true, force: true });

// The tab's renderer is the one that grew.
const m = (kib) => `${(kib / 1024).toFixed(0)} MiB`;
const times = (kib) => `${((kib * 1024) / size).toFixed(1)}x the text`;
after.forEach((processes, run) => {
  const tab = processes.reduce((a, b) => (b.peak > a.peak ? b : a));
  const start = before.find((p) => p.pid === tab.pid) || { rss: 0 };
  if (run === 0) console.log(`text ${(size / 1048576).toFixed(1)} MiB; the tab before the run ${m(start.rss)}`);
  console.log(
    `run ${run + 1}: peak ${m(tab.peak)}, ${m(tab.peak - start.rss)} over the open page (${times(tab.peak - start.rss)}); after it ${m(tab.rss)}`,
  );
});
