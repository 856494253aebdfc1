// The page offline, as an installed page is used: once opened, its service
// worker has cached everything; then, with the server gone and the browser
// offline, the user's own lists are chosen and run, the page is reloaded and
// runs with the shipped lists, and the manual opens.
//   node --test tests/web/browser/offline_test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openPage, closePage, runPage, cliRun } from './harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const site = process.env.ORNA_WEB_SITE || path.join(root, 'build-web/site');
const cli = process.env.ORNA_CLI || path.join(root, 'build/bin/orna-cli');
const file = path.join(root, 'tests/documents/fixtures/source/sci_0036.txt');
const ownLists = path.join(root, 'tests/fixtures/lists');

let server, origin, browser, page, requests;

before(async () => {
  ({ server, origin, browser, page, requests } = await openPage(site));
});

after(() => closePage({ browser, server }));

test('the manifest names the page and its icons', async () => {
  const manifest = await page.evaluate(async () =>
    (await fetch(document.querySelector('link[rel=manifest]').href)).json(),
  );
  assert.equal(manifest.name, 'ОРНА-анализатор');
  assert.equal(manifest.display, 'standalone');
  for (const icon of manifest.icons)
    assert.equal((await page.request.get(new URL(icon.src, origin + '/').href)).status(), 200);
});

test('with the server gone, own lists run, a reload runs, and the manual opens', async () => {
  // The service worker has cached the site once it controls the page.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  server = null;
  await browser.context.setOffline(true);

  await page.click('#lists-box summary');
  await page.setInputFiles(
    '#lists-files',
    fs.readdirSync(ownLists).map((n) => path.join(ownLists, n)),
  );
  await page.waitForFunction(() => !document.getElementById('lists-reset').hidden);
  const own = await runPage(page, { file });
  assert.equal(own.message, null);
  assert.deepEqual(own.protocol, cliRun(root, cli, file, { lists: ownLists }).protocol);
  // Back to the shipped lists: still there.
  await page.click('#lists-reset');
  const shipped = await runPage(page, { file });
  assert.deepEqual(shipped.protocol, cliRun(root, cli, file).protocol);

  await page.reload();
  const again = await runPage(page, { file });
  assert.equal(again.message, null);
  assert.deepEqual(again.protocol, cliRun(root, cli, file).protocol);

  const help = await browser.context.newPage();
  await help.goto(origin + '/help/web.html');
  assert.match(await help.title(), /Анализатор в браузере/);
  assert.equal(await help.locator('a.back').count(), 1);
  await help.close();
  await browser.context.setOffline(false);
});

test('no request leaves the page origin', () => {
  assert.deepEqual(requests.foreign(), []);
});
