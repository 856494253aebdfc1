// The page for everyone: axe-core (from npm) finds no serious or critical
// violation before and after a run at a laptop's size and a phone's; after a
// run the verdict's first line is on the screen and has the focus; every
// control shows where the keyboard is.
//   node --test tests/web/browser/accessibility_test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { serve, launchChromium, runPage } from './harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const site = process.env.ORNA_WEB_SITE || path.join(root, 'build-web/site');
const shots = process.env.ORNA_WEB_SHOTS || path.join(root, 'build-web/test-shots');
const require = createRequire(path.join(root, 'web/package.json'));
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
// A text of both kinds of panel: the summary's four, the profile's windows.
const file = path.join(root, 'tests/web/node/fixtures/art_0134.txt');

let server, origin, browser;

before(async () => {
  ({ server, origin } = await serve(site));
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// axe is put in by the driver, not by a script tag, which the page's
// Content-Security-Policy would refuse.
async function seriousViolations(page) {
  await page.evaluate(axeSource);
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return result.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

for (const [width, height] of [
  [1366, 768],
  [390, 844],
]) {
  test(`axe finds nothing serious before and after a run at ${width}×${height}`, async () => {
    const page = await browser.context.newPage();
    page.on('pageerror', (e) => console.error('page error:', e.message));
    await page.setViewportSize({ width, height });
    await page.goto(origin + '/index.html');
    assert.deepEqual(await seriousViolations(page), []);
    const shown = await runPage(page, { file });
    assert.equal(shown.verdict, 'unclassified');
    assert.deepEqual(await seriousViolations(page), []);
    // The verdict's first line in view, the focus on it.
    const top = await page.evaluate(() => document.getElementById('verdict').getBoundingClientRect().top);
    assert.ok(top >= 0 && top < height / 2, `verdict at ${top}`);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'verdict');
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, `verdict-${width}.png`) });
    await page.close();
  });
}

test('the keyboard reaches the file buttons and shows where it is', async () => {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.goto(origin + '/index.html');
  await page.focus('#file');
  const outline = await page.evaluate(() => {
    const label = document.querySelector('label[for=file]');
    const style = getComputedStyle(label);
    return { style: style.outlineStyle, width: parseFloat(style.outlineWidth) };
  });
  assert.equal(outline.style, 'solid');
  assert.ok(outline.width >= 2);
  await page.close();
});
