'use strict';
// The callback registry, invoke before the router exists, and file URLs.

const assert = require('node:assert/strict');
const test = require('node:test');

const { createPage, rendered } = require('./page.js');

function bridgePage(options) {
  const page = createPage(options);
  page.runAll(rendered().plain);
  return page;
}

test('runCallback on an unknown id warns on the console and throws nothing', () => {
  const page = bridgePage();
  page.internals().runCallback(4000000000, { late: true });
  assert.equal(page.logs.warn.length, 1);
  const [text] = page.logs.warn[0];
  assert.ok(text.startsWith('[ARVEL]'), text);
  assert.ok(text.includes('4000000000'), text);
  assert.match(text, /reload/);
});

test('callbacks registered once run once; others stay until unregistered', () => {
  const page = bridgePage({ firstId: 500 });
  const internals = page.internals();
  const seen = [];
  const once = internals.transformCallback((data) => seen.push(['once', data]), true);
  const kept = internals.transformCallback((data) => seen.push(['kept', data]));
  const empty = internals.transformCallback(undefined, true);
  assert.deepEqual([once, kept, empty], [500, 501, 502]);

  internals.runCallback(once, 1);
  internals.runCallback(once, 2);
  internals.runCallback(kept, 3);
  internals.runCallback(kept, 4);
  internals.runCallback(empty, 5);
  internals.unregisterCallback(kept);
  internals.runCallback(kept, 6);

  assert.deepEqual(seen, [['once', 1], ['kept', 3], ['kept', 4]]);
  assert.equal(page.logs.warn.length, 2); // the second call of `once` and the call after unregistering
  assert.equal(internals.callbacks.size, 0);
});

test('convertFileSrc builds protocol URLs with the path percent-encoded', () => {
  const { convertFileSrc } = bridgePage().internals();
  assert.equal(convertFileSrc('/a b/c?.png'), 'asset://localhost/%2Fa%20b%2Fc%3F.png');
  assert.equal(convertFileSrc('plugin:window|title', 'ipc'), 'ipc://localhost/plugin%3Awindow%7Ctitle');
});

test('calls made before the router exists go out in call order within 50 ms of it', () => {
  const { scripts } = rendered();
  // The router appears at `definedAt` ms; the queue is checked every 50 ms.
  for (const [definedAt, deliveredAt] of [[10, 50], [60, 100], [149, 150]]) {
    // bootstrap, invoke and the core script alone: no router yet.
    const page = createPage();
    page.runAll([scripts.bootstrap, scripts.invoke, scripts.core]);
    const internals = page.internals();
    const routed = [];

    internals.invoke('plugin:test|first', { n: 1 });
    internals.invoke('plugin:test|second');
    internals.invoke('plugin:test|third');
    // One wait, however many calls are queued.
    assert.equal(page.clock.timers.length, 1);

    page.clock.advance(definedAt);
    assert.deepEqual(routed, []);
    Object.defineProperty(internals, 'ipc', {
      value: (message) => routed.push([page.clock.now, message.cmd]),
    });
    page.clock.advance(200);
    assert.deepEqual(routed, [
      [deliveredAt, 'plugin:test|first'],
      [deliveredAt, 'plugin:test|second'],
      [deliveredAt, 'plugin:test|third'],
    ]);
    // The checking has stopped, and a later call goes out at once.
    assert.equal(page.clock.timers.length, 0);
    internals.invoke('plugin:test|fourth');
    assert.deepEqual(routed.at(-1), [page.clock.now, 'plugin:test|fourth']);
    assert.equal(page.clock.timers.length, 0);
  }
});

test('a router that throws rejects the call and frees its callbacks', async () => {
  const { scripts } = rendered();
  const page = createPage();
  page.runAll([scripts.bootstrap, scripts.invoke, scripts.core]);
  const internals = page.internals();
  Object.defineProperty(internals, 'ipc', {
    value: () => {
      throw new Error('no route');
    },
  });
  await assert.rejects(internals.invoke('plugin:test|x'), /no route/);
  assert.equal(internals.callbacks.size, 0);
});

test('an id drawn again while it is in flight is not reused: each call gets its own answer', async () => {
  // The second call draws the first call's two ids before fresh ones.
  const page = bridgePage({ ids: [7, 8, 8, 7], firstId: 100 });
  const internals = page.internals();
  const first = internals.invoke('plugin:test|first');
  const second = internals.invoke('plugin:test|second');
  const ids = page.requests.map(({ headers }) => [
    Number(headers.get('Arvel-Callback')),
    Number(headers.get('Arvel-Error')),
  ]);
  assert.deepEqual(ids, [[7, 8], [100, 101]]);

  internals.runCallback(7, 'one');
  internals.runCallback(101, 'two failed');
  assert.equal(await first, 'one');
  await assert.rejects(second, (failure) => failure === 'two failed');
  assert.equal(internals.callbacks.size, 0);
});
