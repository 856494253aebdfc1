// Screenshots of the page for the README and the manual, after a run on a
// long text (three corpus texts in one, so that the style profile has
// windows; the fixtures' texts when ../shared is not there):
//   node tests/web/browser/screenshots.mjs [OUTDIR]     (default docs/)
// It needs the built site (scripts/build-web.sh) and Debian's Chromium.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, launchChromium, recordRequests } from './harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const site = process.env.ORNA_WEB_SITE || path.join(root, 'build-web/site');
const out = path.resolve(process.argv[2] || path.join(root, 'docs'));
const corpus = path.resolve(root, '../shared/corpus');
const sources = fs.existsSync(corpus)
  ? ['art/art_0001.txt', 'off/off_0001.txt', 'art/art_0002.txt'].map((f) => path.join(corpus, f))
  : ['source/jour_0117.txt', 'source/sci_0036.txt'].map((f) => path.join(root, 'tests/documents/fixtures', f));
const text = sources.map((f) => new TextDecoder('windows-1251').decode(fs.readFileSync(f))).join('\r\n');

const { server, origin } = await serve(site);
const browser = await launchChromium();
const requests = recordRequests(browser.context, origin);
try {
  for (const view of [
    { name: 'web-page-1366', width: 1366, height: 768, scale: 1 },
    { name: 'web-page-phone', width: 390, height: 844, scale: 2, mobile: true },
  ]) {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: view.width, height: view.height });
    await page.goto(origin + '/index.html');
    await page.fill('#topic', 'роман и документы');
    await page.fill('#text', text);
    await page.click('#run');
    await page.waitForFunction(() => document.getElementById('verdict').textContent !== '', null, { timeout: 120000 });
    await page.waitForTimeout(800);  // the smooth scroll to the results
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: path.join(out, `${view.name}.png`) });
    await page.evaluate(() => document.getElementById('results').scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: path.join(out, `${view.name}-results.png`) });
    await page.evaluate(() => document.getElementById('profile-chart').scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: path.join(out, `${view.name}-text.png`) });
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
if (requests.foreign().length) {
  console.error('requests to other origins:', requests.foreign());
  process.exit(1);
}
console.log(`screenshots in ${out}`);
