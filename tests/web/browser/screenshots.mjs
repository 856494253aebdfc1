// Screenshots of the page for the README and the manual, after a run on a
// long text (three corpus texts in one, so that the style profile has
// windows; the fixtures' texts when ../shared is not there):
//   node tests/web/browser/screenshots.mjs [OUTDIR]
// Without OUTDIR the shots go to docs/ and the two the manual shows to
// help/images/ as well.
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
// Each shot: the viewport, where on the page it stands, the file.
const shots = [
  { width: 1366, height: 768, at: null, name: 'web-page-1366' },
  { width: 1366, height: 768, at: 'summary-chart', name: 'web-page-1366-summary' },
  { width: 1366, height: 768, at: 'results', name: 'web-page-1366-results' },
  { width: 1366, height: 768, at: 'profile-chart', name: 'web-page-1366-text' },
  { width: 390, height: 844, at: 'results', name: 'web-page-phone' },
];
try {
  for (const shot of shots) {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: shot.width, height: shot.height });
    await page.goto(origin + '/index.html');
    await page.fill('#topic', 'роман и документы');
    await page.fill('#text', text);
    await page.click('#run');
    await page.waitForFunction(() => 'marked' in document.getElementById('marks-note').dataset, null, {
      timeout: 120000,
    });
    await page.evaluate(
      (at) => (at ? document.getElementById(at).scrollIntoView({ block: 'start' }) : window.scrollTo(0, 0)),
      shot.at,
    );
    await page.screenshot({ path: path.join(out, `${shot.name}.png`) });
    await page.close();
  }
  // The results table of many files, and the manual on a phone.
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.goto(origin + '/index.html');
  const many = fs.existsSync(corpus)
    ? [
        'art/art_0003.txt',
        'jour/jour_0008.txt',
        'jour/jour_0016.txt',
        'off/off_0002.txt',
        'sci/sci_0004.txt',
        'art/art_0134.txt',
      ].map((f) => path.join(corpus, f))
    : sources;
  await page.setInputFiles('#file', many);
  await page.click('#run');
  await page.waitForFunction(() => !document.getElementById('save-csv').disabled, null, { timeout: 120000 });
  await page.screenshot({ path: path.join(out, 'web-page-batch.png') });
  await page.setViewportSize({ width: 390, height: 844 });
  await page.goto(origin + '/help/web.html');
  await page.screenshot({ path: path.join(out, 'web-help-phone.png') });
  await page.close();
  // The manual shows two of them from its own folder.
  if (!process.argv[2]) {
    for (const name of ['web-page-1366', 'web-page-phone'])
      fs.copyFileSync(path.join(out, `${name}.png`), path.join(root, 'help/images', `${name}.png`));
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
