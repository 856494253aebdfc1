// What the node tests of the WebAssembly engine share: the project's folders,
// the reference orna-cli and an analyser over the project's lists.
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { fileURLToPath, pathToFileURL } from 'node:url';
import path from 'node:path';
import { promisify } from 'node:util';

import { createAnalyser, engineFacts, loadEngine } from '../../../web/src/analyser.mjs';

export const ROOT = fileURLToPath(new URL('../../../', import.meta.url));
export const FIXTURES = path.join(ROOT, 'tests/web/node/fixtures');
export const DOCUMENT_FIXTURES = path.join(ROOT, 'tests/documents/fixtures');

// The native analyser the engine is held to: ORNA_CLI, or the build's.
export const ORNA_CLI = path.resolve(process.env.ORNA_CLI ?? path.join(ROOT, 'build/bin/orna-cli'));
// The engine under test: ORNA_ENGINE (the path of orna-engine.mjs), or the
// one scripts/build-wasm.sh makes by default.
export const ENGINE = path.resolve(process.env.ORNA_ENGINE ?? path.join(ROOT, 'build-web/engine/orna-engine.mjs'));
export const WEB_ANALYSE = path.join(ROOT, 'scripts/web-analyse.mjs');

// The labelled corpus beside the project, when it is there.
export const CORPUS = path.join(process.env.ORNA_SHARED ?? path.join(ROOT, '../shared'), 'corpus');
export const HAS_CORPUS = existsSync(CORPUS);

const run = promisify(execFile);

// orna-cli in the project folder (its lists are ./lists), with the regional
// settings the engine has (Russian: a decimal comma in the protocol).
// Resolves to {status, stdout, stderr} whatever the exit status.
export async function ornaCli(args, { cwd = ROOT } = {}) {
  return runTool(ORNA_CLI, args, cwd);
}

export async function webAnalyse(args, { cwd = ROOT } = {}) {
  return runTool(process.execPath, [WEB_ANALYSE, ...args], cwd);
}

async function runTool(command, args, cwd) {
  const env = { ...process.env, LC_ALL: 'C.UTF-8', ORNA_ENGINE: ENGINE };
  try {
    const { stdout, stderr } = await run(command, args, { cwd, env, maxBuffer: 1 << 30, encoding: 'utf8' });
    return { status: 0, stdout, stderr };
  } catch (error) {
    if (typeof error.code !== 'number') throw error;
    return { status: error.code, stdout: error.stdout, stderr: error.stderr };
  }
}

// The seven list names, as the engine knows them.
let listNames;
export async function listFileNames() {
  listNames ??= engineFacts(await loadEngine(pathToFileURL(ENGINE))).listNames;
  return listNames;
}

export async function projectLists() {
  const lists = new Map();
  for (const name of await listFileNames()) lists.set(name, await readFile(path.join(ROOT, 'lists', name)));
  return lists;
}

export async function projectAnalyser() {
  return createAnalyser({ lists: await projectLists(), engineUrl: pathToFileURL(ENGINE) });
}

// Asserts two JSON lines are the same, byte for byte; when they are not, the
// parsed objects are compared first so that the failure shows the field.
export function assertSameLine(assert, actual, expected, what) {
  if (actual === expected) return;
  assert.deepStrictEqual(JSON.parse(actual), JSON.parse(expected), what);
  assert.strictEqual(actual, expected, what);
}
