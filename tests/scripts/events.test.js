'use strict';
// The event bus in the page: listen records, emit dispatch, unregistering callbacks; and the
// print function.

const assert = require('node:assert/strict');
const test = require('node:test');

const { createPage, ipcAnswer, plain, rendered } = require('./page.js');

const functionName = '__internal_unstable_listeners_function_id__';
const objectName = '__internal_unstable_listeners_object_id__';

// A page with the bridge, three page callbacks (ids 101, 102, 103, the handler ids the rendered
// listen scripts name) and the three listen scripts run.
function listeningPage() {
  const page = createPage({ firstId: 101 });
  page.runAll(rendered().plain);
  const received = [];
  for (const name of ['first', 'second', 'other']) {
    page.internals().transformCallback((event) => received.push([name, plain(event)]));
  }
  page.runAll(rendered().listen);
  return { page, received };
}

test('listen scripts record listeners in prototype-less stores', () => {
  const { page } = listeningPage();
  const listeners = page.window[objectName];
  assert.equal(Object.getPrototypeOf(listeners), null);
  assert.equal(Object.getPrototypeOf(listeners.demo), null);
  assert.deepEqual(Object.getOwnPropertyNames(listeners).sort(), ['demo', 'other']);
  assert.deepEqual(plain(listeners.demo[2]), {
    target: { kind: 'Window', label: 'main' },
    handlerId: 102,
  });
  const record = Object.getOwnPropertyDescriptor(listeners.demo, '1');
  assert.equal(record.configurable, true);
  assert.equal(record.writable, false);
  assert.equal(record.enumerable, false);
  assert.equal(Object.getOwnPropertyDescriptor(page.window, objectName).configurable, false);
});

test('an emission reaches the listed listeners in list order, skipping unknown ids', () => {
  const { page, received } = listeningPage();
  page.run(rendered().emit);
  assert.deepEqual(received, [
    ['second', { event: 'demo', payload: { n: 1, s: "it's" }, id: 2 }],
    ['first', { event: 'demo', payload: { n: 1, s: "it's" }, id: 1 }],
  ]);
  assert.deepEqual(page.logs.warn, []);
  assert.deepEqual(page.logs.error, []);
});

test('the dispatch function tolerates missing stores and throwing listeners', () => {
  const { page, received } = listeningPage();
  const dispatch = page.window[functionName];
  dispatch({ event: 'never-listened', payload: null }, [1, 2]);
  assert.deepEqual(received, []);

  page.internals().callbacks.set(102, () => {
    throw new Error('listener failed');
  });
  dispatch({ event: 'demo', payload: null }, [2, 1]);
  assert.equal(page.logs.error.length, 1);
  assert.deepEqual(received, [['first', { event: 'demo', payload: null, id: 1 }]]);

  // A page without any listener store.
  const bare = createPage();
  bare.runAll(rendered().plain);
  bare.window[functionName]({ event: 'demo', payload: 1 }, [1]);
  bare.run(rendered().emit);
  assert.deepEqual(bare.logs.error, []);
});

test('an emission into a page without the dispatch function does nothing', () => {
  const page = createPage();
  page.run(rendered().emit);
  assert.deepEqual(page.logs.error, []);
});

test('unregisterListener drops the callback but keeps the listener record', () => {
  const { page, received } = listeningPage();
  const { unregisterListener } = page.window.__ARVEL_EVENT_PLUGIN_INTERNALS__;
  unregisterListener('demo', 1);
  assert.equal(page.internals().callbacks.has(101), false);
  assert.equal(page.internals().callbacks.has(102), true);
  assert.ok(page.window[objectName].demo[1]);

  // Unknown events and ids change nothing.
  unregisterListener('nothing', 1);
  unregisterListener('demo', 77);
  assert.equal(page.internals().callbacks.size, 2);

  page.run(rendered().emit);
  assert.deepEqual(received.map(([name]) => name), ['second']);
  assert.equal(page.logs.warn.length, 1);
  assert.ok(page.logs.warn[0][0].startsWith('[ARVEL]'));
});

test('window.print invokes the print command and returns its promise', async () => {
  const page = createPage({ fetch: async () => ipcAnswer('ok', 'null', 'application/json') });
  page.runAll(rendered().plain);
  page.run(rendered().scripts.print);
  const result = page.window.print();
  assert.equal(page.requests.length, 1);
  assert.equal(page.requests[0].url, 'ipc://localhost/plugin%3Awebview%7Cprint');
  assert.equal(page.requests[0].init.body, '{}');
  assert.equal(await result, null);
});
