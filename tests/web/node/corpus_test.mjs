// The whole labelled corpus (../shared/corpus, skipped without it): the
// WebAssembly engine's line for every text equals orna-cli's, with the
// explanation, and the texts converted to each Cyrillic code page are read
// as orna-cli reads them. orna-cli runs once per set of files and the engine
// in this one process, so the corpus costs seconds, not hundreds of starts.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { CORPUS, HAS_CORPUS, assertSameLine, ornaCli, projectAnalyser } from './support.mjs';

async function corpusFiles() {
  const files = [];
  for (const entry of await readdir(CORPUS, { withFileTypes: true, recursive: false })) {
    if (!entry.isDirectory()) continue;
    for (const name of await readdir(path.join(CORPUS, entry.name)))
      if (name.endsWith('.txt')) files.push(path.join(CORPUS, entry.name, name));
  }
  return files.sort();
}

async function compareAll(analyser, files, options) {
  const expected = await ornaCli(['--json', '--no-stamp', '--jobs', '2', ...options, ...files]);
  assert.equal(expected.status, 0, expected.stderr);
  const lines = expected.stdout.split('\n');
  assert.equal(lines.length, files.length + 1);
  for (const [i, file] of files.entries()) {
    const line = analyser.analyseToJson(await readFile(file), {
      fileName: file,
      explain: options.includes('--explain'),
    });
    assertSameLine(assert, line, lines[i], file);
  }
}

describe('the corpus', { skip: HAS_CORPUS ? false : `no corpus at ${CORPUS}` }, () => {
  let analyser;
  let files;
  before(async () => {
    analyser = await projectAnalyser();
    files = await corpusFiles();
  });

  test("every text gives orna-cli's line, explanation included", () => compareAll(analyser, files, ['--explain']));

  for (const page of ['koi8-r', 'cp866', 'maccyrillic', 'iso-8859-5']) {
    test(`every text in ${page} is read as orna-cli reads it`, async () => {
      const dir = await mkdtemp(path.join(tmpdir(), `orna-web-${page}-`));
      try {
        const converted = [];
        for (const file of files) {
          // Characters the page has no room for are left out (iconv -c), as a
          // text saved in that page would have lost them.
          const bytes = execFileSync('iconv', ['-c', '-f', 'cp1251', '-t', page, file], {
            maxBuffer: 1 << 28,
            stdio: ['ignore', 'pipe', 'ignore'],
          });
          const target = path.join(dir, path.basename(file));
          await writeFile(target, bytes);
          converted.push(target);
        }
        await compareAll(analyser, converted, []);
      } finally {
        await rm(dir, { recursive: true });
      }
    });
  }
});
