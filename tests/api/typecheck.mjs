// The type check of the page API and of generated bindings: the typed example pages compile
// without an error, and each deliberately wrong call of wrong_call.ts is refused, at its line,
// with the error it must give.
//   node typecheck.mjs <tsconfig of the right pages> <tsconfig of the wrong calls>
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const tsc = join(here, 'node_modules', 'typescript', 'bin', 'tsc');
const [okConfig, wrongConfig] = process.argv.slice(2);

function compile(config) {
  assert.ok(existsSync(tsc), `${tsc} is missing: run scripts/setup.sh, which installs it`);
  const run = spawnSync(process.execPath, [tsc, '-p', config, '--pretty', 'false'], { encoding: 'utf8' });
  return { status: run.status, output: `${run.stdout}${run.stderr}` };
}

test('the typed example pages pass the type check', () => {
  const { status, output } = compile(okConfig);
  assert.equal(status, 0, output);
});

test('each wrong call fails the type check at its line', () => {
  const { status, output } = compile(wrongConfig);
  assert.notEqual(status, 0, output);
  const source = readFileSync(join(here, 'typecheck', 'wrong_call.ts'), 'utf8').split('\n');
  const expected = {
    'wrong-name': /error TS2561: .*'onMesage' does not exist/,
    'wrong-type': /error TS2322: Type 'string' is not assignable to type 'number'/,
  };
  const errors = output.split('\n').filter((line) => line.includes('error TS'));
  for (const [marker, pattern] of Object.entries(expected)) {
    const line = source.findIndex((text) => text.includes(`// ${marker}`)) + 1;
    const found = errors.filter((e) => e.includes(`wrong_call.ts(${line},`));
    assert.equal(found.length, 1, `${marker} at line ${line}:\n${output}`);
    assert.match(found[0], pattern);
  }
  assert.equal(errors.length, Object.keys(expected).length, output);
});
