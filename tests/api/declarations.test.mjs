// The page API's calls against the core command sets' own declarations: every call names a
// declared command, sends only declared argument keys, and sends every key that is required.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';

import { installFakeBridge } from './fake_bridge.mjs';
import { answer, rows } from './call_table.mjs';

function declarations() {
  const program = process.env.ARVEL_CORE_COMMANDS;
  assert.ok(program, 'ARVEL_CORE_COMMANDS must name the core_commands program');
  const manifest = JSON.parse(execFileSync(program, { encoding: 'utf8' }));
  const commands = new Map();
  for (const plugin of manifest.plugins) {
    for (const command of plugin.commands) commands.set(`plugin:${plugin.name}|${command.name}`, command);
  }
  return commands;
}

test('every call of the page API matches the command it names', async () => {
  const commands = declarations();
  const bridge = installFakeBridge({ answer });
  const problems = [];
  for (const [what, call] of rows) {
    bridge.calls.length = 0;
    await call();
    for (const { cmd, args } of bridge.calls) {
      const declared = commands.get(cmd);
      if (!declared) {
        problems.push(`${what}: ${cmd} is not declared`);
        continue;
      }
      const keys = new Map(declared.args.filter((a) => a.kind !== 'raw').map((a) => [a.key, a]));
      for (const key of Object.keys(args)) {
        if (!keys.has(key)) problems.push(`${what}: ${cmd} declares no argument ${key}`);
      }
      for (const [key, arg] of keys) {
        if (!arg.optional && !(key in args)) problems.push(`${what}: ${cmd} needs ${key}`);
      }
    }
  }
  assert.deepEqual(problems, []);
});

test('the declarations carry the TypeScript types of their arguments and results', () => {
  const commands = declarations();
  const join = commands.get('plugin:path|join');
  assert.deepEqual(join.args, [{ key: 'paths', kind: 'value', type: 'string[]', optional: false }]);
  assert.equal(join.result, 'string');
  const trayNew = commands.get('plugin:tray|new');
  assert.deepEqual(trayNew.args.map((a) => [a.key, a.kind, a.optional]), [['options', 'value', true], ['handler', 'channel', false]]);
  assert.equal(commands.get('plugin:app|set_dock_visibility').args[0].type, 'boolean');
  // The caller's window is filled in by the bridge, never sent.
  assert.deepEqual(commands.get('plugin:window|title').args.map((a) => a.key), ['label']);
  assert.equal(commands.get('plugin:window|is_maximized').execution, 'task');
});
