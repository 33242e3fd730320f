'use strict';
// Message routing by pattern: the isolation frame, and patterns the router does not serve.

const assert = require('node:assert/strict');
const test = require('node:test');

const { createPage, plain, rendered } = require('./page.js');

function patternPage(bundle, options) {
  const { scripts } = rendered();
  const page = createPage(options);
  page.runAll([scripts.bootstrap, scripts.invoke, bundle]);
  return page;
}

// An isolation frame whose window records what it is sent.
function isolationFrame() {
  const frame = { src: 'isolation://localhost/', sent: [] };
  frame.contentWindow = { postMessage: (message, origin) => frame.sent.push([message, origin]) };
  return frame;
}

test('isolation: messages wait for the frame, then go to it in order', () => {
  const frame = isolationFrame();
  const selectors = [];
  const page = patternPage(rendered().scripts.bundleIsolation, {
    querySelector: (selector) => {
      selectors.push(selector);
      return frame;
    },
  });
  const internals = page.internals();
  assert.equal(page.windowListeners.message.length, 1);

  internals.invoke('plugin:a|one', { n: 1 });
  page.run(
    "window.__ARVEL_INTERNALS__.invoke('plugin:a|two', { list: [new Map([['k', 1]])]," +
      " own: { __ARVEL_TO_IPC_KEY__: () => 'ipc form' } })",
  );
  assert.equal(frame.sent.length, 0);
  assert.equal(page.requests.length, 0);

  page.dispatchWindow('message', { data: '__ARVEL_ISOLATION_READY__' });
  assert.deepEqual(selectors, ['iframe#__arvel_isolation__']);
  assert.deepEqual(
    frame.sent.map(([message, origin]) => [message.cmd, origin]),
    [
      ['plugin:a|one', '*'],
      ['plugin:a|two', '*'],
    ],
  );
  assert.deepEqual(plain(frame.sent[1][0].payload), { list: [{}], own: 'ipc form' });

  // Once ready, a message goes straight to the frame.
  internals.invoke('plugin:a|three');
  assert.equal(frame.sent.length, 3);
  assert.deepEqual(page.logs.error, []);
});

test('isolation: an encrypted message from the frame goes to the transport', () => {
  const page = patternPage(rendered().scripts.bundleIsolation);
  const data = {
    cmd: 'plugin:a|one',
    callback: 1,
    error: 2,
    payload: { contentType: 'application/json', nonce: [1], payload: [2] },
  };
  page.dispatchWindow('message', { data });
  assert.equal(page.requests.length, 1);
  assert.equal(page.requests[0].url, 'ipc://localhost/plugin%3Aa%7Cone');

  // A message event whose payload has other keys is not one.
  page.dispatchWindow('message', { data: { payload: { other: 1 } } });
  page.dispatchWindow('message', { data: { payload: {} } });
  assert.equal(page.requests.length, 1);
});

test('isolation: refusals and a missing frame are reported on the console', () => {
  const cases = [
    {
      name: 'no frame',
      frame: null,
      text: 'Arvel "Isolation" Pattern could not find the Isolation iframe window',
    },
    {
      name: 'frame without a window',
      frame: { src: 'isolation://localhost/' },
      text: 'Arvel "Isolation" Pattern could not find the Isolation iframe window',
    },
  ];
  for (const { name, frame, text } of cases) {
    const page = patternPage(rendered().scripts.bundleIsolation, { querySelector: () => frame });
    page.dispatchWindow('message', { data: '__ARVEL_ISOLATION_READY__' });
    page.internals().invoke('plugin:a|one');
    assert.deepEqual(page.logs.error.map((args) => args[0]), [text], name);
  }

  const page = patternPage(rendered().scripts.bundleIsolation);
  page.internals().ipc({ cmd: 'plugin:a|one' });
  assert.equal(
    page.logs.error[0][0],
    'Arvel "Isolation" Pattern found an invalid isolation message payload',
  );
  assert.deepEqual(plain(page.logs.error[0][1]), { cmd: 'plugin:a|one' });
});

test('patterns the router does not serve are reported on the console', () => {
  const { scripts } = rendered();
  const cases = [
    [
      scripts.bundleError,
      'Arvel IPC found a Arvel Pattern, but it was an error. Check for other log messages to find the cause.',
    ],
    [scripts.bundleUnknown, 'Arvel IPC did not find a Arvel Pattern that it understood.'],
  ];
  for (const [bundle, text] of cases) {
    const page = patternPage(bundle);
    page.internals().invoke('plugin:a|one');
    assert.deepEqual(page.logs.error, [[text]]);
    assert.equal(page.requests.length, 0);
    assert.equal(page.windowListeners.message, undefined);
  }
});
