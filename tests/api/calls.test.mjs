// The page API in Node against a fake bridge: each function makes exactly its one bridge call,
// errors come back as the bridge's own texts, listeners come off, channels keep their order.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { installFakeBridge, settle } from './fake_bridge.mjs';
import { answer, rows } from './call_table.mjs';
import { Channel, invoke } from '../../packages/arvel-api/core.js';
import * as event from '../../packages/arvel-api/event.js';
import * as menu from '../../packages/arvel-api/menu.js';
import * as path from '../../packages/arvel-api/path.js';
import * as tray from '../../packages/arvel-api/tray.js';
import { getCurrentWindow, Window } from '../../packages/arvel-api/window.js';
import { getCurrentWebview } from '../../packages/arvel-api/webview.js';

test('each function makes one bridge call with its command and argument keys', async () => {
  const bridge = installFakeBridge({ answer });
  for (const [what, call, expected] of rows) {
    bridge.calls.length = 0;
    await call();
    assert.deepEqual(bridge.calls, [expected], what);
  }
});

test('results come back as the API types', async () => {
  installFakeBridge({ answer });
  const win = new Window('main');
  const size = await win.innerSize();
  assert.equal(size.constructor.name, 'PhysicalSize');
  assert.deepEqual([size.width, size.height], [800, 600]);
  const items = await new menu.Menu(1, 'm').items();
  assert.deepEqual(
    items.map((i) => [i.constructor.name, i.rid, i.id]),
    [['MenuItem', 8, 'a'], ['CheckMenuItem', 9, 'b'], ['Submenu', 10, 'c']],
  );
  assert.deepEqual((await Window.getAll()).map((w) => w.label), ['main', 'second']);
  assert.equal(await new menu.Menu(1, 'm').setAsAppMenu(), null);
});

test('the current window and web view are the ones hosting the page', () => {
  installFakeBridge({ window: 'host', webview: 'view' });
  assert.equal(getCurrentWindow().label, 'host');
  assert.equal(getCurrentWebview().label, 'view');
  assert.equal(getCurrentWebview().windowLabel, 'host');
  assert.equal(path.sep(), '/');
  assert.equal(path.delimiter(), ':');
});

test('a refusal reaches the caller as the bridge text, unchanged', async () => {
  const text = 'Command plugin:window|set_title not allowed by ACL';
  const bridge = installFakeBridge({
    answer: (cmd) => {
      if (cmd === 'plugin:window|set_title') throw text;
      if (cmd === 'plugin:event|listen') throw 'invalid args `event` for command `listen`: bad';
      return null;
    },
  });
  await assert.rejects(new Window('main').setTitle('x'), (error) => error === text);
  await assert.rejects(invoke('plugin:window|set_title', {}), (error) => error === text);
  // A listen the bridge refuses leaves no callback behind.
  await assert.rejects(event.listen('e', () => {}), (error) => /^invalid args `event`/.test(error));
  assert.equal(bridge.callbacks.size, 0);
});

test('listen hands the bridge its callback and gives back the function that removes it', async () => {
  const bridge = installFakeBridge({ answer: (cmd) => (cmd === 'plugin:event|listen' ? 41 : null) });
  const heard = [];
  const unlisten = await event.listen('ping', (e) => heard.push(e.payload), { target: 'second' });
  const [listenCall] = bridge.calls;
  assert.equal(listenCall.cmd, 'plugin:event|listen');
  assert.deepEqual(listenCall.args.target, { kind: 'AnyLabel', label: 'second' });
  bridge.internals.runCallback(listenCall.args.handler, { event: 'ping', id: 41, payload: 'a' });
  assert.deepEqual(heard, ['a']);

  bridge.calls.length = 0;
  await unlisten();
  assert.deepEqual(bridge.removedListeners, [{ event: 'ping', eventId: 41 }]);
  assert.deepEqual(bridge.calls, [{ cmd: 'plugin:event|unlisten', args: { event: 'ping', eventId: 41 } }]);
});

test('a listener with no target hears everything; a window listens as that window', async () => {
  const bridge = installFakeBridge({ answer: () => 1 });
  await event.listen('a', () => {});
  await new Window('w').listen('b', () => {});
  assert.deepEqual(bridge.calls.map((c) => c.args.target), [{ kind: 'Any' }, { kind: 'Window', label: 'w' }]);
});

test('once runs its handler for the first event only and removes itself', async () => {
  const bridge = installFakeBridge({ answer: (cmd) => (cmd === 'plugin:event|listen' ? 9 : null) });
  const heard = [];
  await event.once('ping', (e) => heard.push(e.payload));
  const handler = bridge.calls[0].args.handler;
  bridge.internals.runCallback(handler, { event: 'ping', id: 9, payload: 1 });
  bridge.internals.runCallback(handler, { event: 'ping', id: 9, payload: 2 });
  await settle();
  assert.deepEqual(heard, [1]);
  assert.deepEqual(bridge.removedListeners, [{ event: 'ping', eventId: 9 }]);
  assert.equal(bridge.calls.filter((c) => c.cmd === 'plugin:event|unlisten').length, 1);
});

test('once removes a listener whose event came before the listen was answered', async () => {
  let answerListen;
  const bridge = installFakeBridge({
    answer: (cmd) => (cmd === 'plugin:event|listen' ? new Promise((resolve) => { answerListen = resolve; }) : null),
  });
  const heard = [];
  const pending = event.once('early', (e) => heard.push(e.payload));
  await settle();
  const handler = bridge.calls[0].args.handler;
  bridge.internals.runCallback(handler, { event: 'early', id: 4, payload: 'first' });
  answerListen(4);
  await pending;
  await settle();
  assert.deepEqual(heard, ['first']);
  assert.deepEqual(bridge.removedListeners, [{ event: 'early', eventId: 4 }]);
});

test('a close request destroys the window unless the handler prevents it', async () => {
  for (const prevent of [false, true]) {
    const bridge = installFakeBridge({ answer: () => 3 });
    await new Window('w').onCloseRequested((e) => {
      if (prevent) e.preventDefault();
    });
    bridge.internals.runCallback(bridge.calls[0].args.handler, { event: 'arvel://close-requested', id: 3, payload: null });
    await settle();
    const destroyed = bridge.calls.some((c) => c.cmd === 'plugin:window|destroy' && c.args.label === 'w');
    assert.equal(destroyed, !prevent, `prevent=${prevent}`);
  }
});

test('a channel delivers in index order and lets go of its callback after the end', () => {
  const bridge = installFakeBridge();
  const got = [];
  const channel = new Channel((m) => got.push(m));
  assert.equal(JSON.stringify({ c: channel }), `{"c":"__CHANNEL__:${channel.id}"}`);
  const send = (data) => bridge.internals.runCallback(channel.id, data);
  send({ message: 'c', index: 2 });
  send({ message: 'a', index: 0 });
  // The end can arrive before the last message: the callback stays until every message is in.
  send({ end: true, index: 4 });
  send({ message: 'b', index: 1 });
  assert.deepEqual(got, ['a', 'b', 'c']);
  assert.ok(bridge.callbacks.has(channel.id));
  send({ message: 'd', index: 3 });
  assert.deepEqual(got, ['a', 'b', 'c', 'd']);
  assert.ok(!bridge.callbacks.has(channel.id));
});

test('item actions and tray actions travel as channels that call them', async () => {
  const bridge = installFakeBridge({ answer });
  const activated = [];
  await menu.Submenu.new({
    text: 'File',
    items: [{ text: 'Open', action: (id) => activated.push(id) }, { item: 'Separator' }],
  });
  const { options } = bridge.calls[0].args;
  assert.match(options.items[0].handler, /^__CHANNEL__:\d+$/);
  assert.equal(options.items[0].action, undefined);
  bridge.internals.runCallback(Number(options.items[0].handler.split(':')[1]), { message: 'open-id', index: 0 });
  assert.deepEqual(activated, ['open-id']);

  const events = [];
  bridge.calls.length = 0;
  const icon = await tray.TrayIcon.new({ id: 't', tooltip: 'tip', action: (e) => events.push(e.type) });
  assert.deepEqual([icon.rid, icon.id], [12, 'tray-1']);
  const { args } = bridge.calls[0];
  assert.deepEqual(args.options, { id: 't', tooltip: 'tip' });
  bridge.internals.runCallback(Number(args.handler.split(':')[1]), { message: { type: 'Click' }, index: 0 });
  assert.deepEqual(events, ['Click']);
});
