'use strict';
// The page's transport: requests over the "ipc" scheme, their answers, binary payloads, the
// fallback to the message channel, and the secrecy of the invoke key.

const assert = require('node:assert/strict');
const test = require('node:test');

const { createPage, ipcAnswer, plain, rendered, settleUntil } = require('./page.js');

const fallbackWarning =
  'IPC custom protocol failed, Arvel will now use the postMessage interface instead';

function bridgePage(options) {
  const page = createPage(options);
  page.runAll(rendered().plain);
  return page;
}

test('a command goes out as a POST to the ipc scheme with the bridge headers', () => {
  const page = bridgePage({ firstId: 7 });
  page.internals().invoke('plugin:window|title', { label: "it's" });
  assert.equal(page.requests.length, 1);
  const [{ url, init, headers }] = page.requests;
  assert.equal(url, 'ipc://localhost/' + encodeURIComponent('plugin:window|title'));
  assert.equal(url, 'ipc://localhost/plugin%3Awindow%7Ctitle');
  assert.equal(init.method, 'POST');
  assert.equal(init.body, JSON.stringify({ label: "it's" }));
  assert.equal(headers.get('Content-Type'), 'application/json');
  assert.equal(headers.get('Arvel-Callback'), '7');
  assert.equal(headers.get('Arvel-Error'), '8');
  assert.equal(headers.get('Arvel-Invoke-Key'), rendered().invokeKey);
});

test("the bridge's headers replace same-named headers of the caller", () => {
  const page = bridgePage({ firstId: 1 });
  page.internals().invoke('plugin:__ARVEL_CHANNEL__|fetch', null, {
    headers: { 'Arvel-Channel-Id': '12', 'content-type': 'text/html', 'arvel-invoke-key': 'x' },
  });
  const { headers, init } = page.requests[0];
  assert.equal(init.body, 'null');
  assert.equal(headers.get('Arvel-Channel-Id'), '12');
  assert.equal(headers.get('Content-Type'), 'application/json');
  assert.equal(headers.get('Arvel-Invoke-Key'), rendered().invokeKey);
});

test('an answer settles the promise by its Arvel-Response header and content type', async () => {
  const cases = [
    { status: 'ok', type: 'application/json', body: '{"a":[1,"x"]}', resolves: { a: [1, 'x'] } },
    { status: 'ok', type: 'text/plain', body: 'hello', resolves: 'hello' },
    { status: 'error', type: 'application/json', body: '"Command x not found"', rejects: 'Command x not found' },
    { status: 'error', type: 'text/plain', body: 'refused', rejects: 'refused' },
    { status: 'ok', type: 'application/json,text/plain', body: '[1]', resolves: [1] },
  ];
  for (const entry of cases) {
    const page = bridgePage({ fetch: async () => ipcAnswer(entry.status, entry.body, entry.type) });
    const promise = page.internals().invoke('plugin:app|name');
    if ('resolves' in entry) {
      assert.deepEqual(plain(await promise), entry.resolves, entry.type);
    } else {
      await assert.rejects(promise, (value) => {
        assert.equal(value, entry.rejects);
        return true;
      });
    }
    // Both callbacks are gone once the promise has settled.
    assert.equal(page.internals().callbacks.size, 0);
    assert.deepEqual(page.logs.warn, []);
  }
});

test('raw answers arrive as an ArrayBuffer', async () => {
  const page = bridgePage({
    fetch: async () => ipcAnswer('ok', new Uint8Array([0, 1, 255]), 'application/octet-stream'),
  });
  const answer = await page.internals().invoke('plugin:image|rgba');
  assert.equal(Object.prototype.toString.call(answer), '[object ArrayBuffer]');
  assert.deepEqual([...new Uint8Array(answer)], [0, 1, 255]);
});

test('with the page extension, a large raw answer is taken from it by the token its answer names', async () => {
  const taken = [];
  const bytes = new Uint8Array([9, 8, 7]).buffer;
  const cases = [
    // The shell sent the body to the extension: the answer names the token, its body is empty.
    { pageBody: true, answer: (token) => pageBodyAnswer(token), resolves: [9, 8, 7] },
    // A small or JSON answer stays on the scheme.
    { pageBody: false, answer: () => ipcAnswer('ok', '{"a":1}', 'application/json'), resolves: { a: 1 } },
  ];
  for (const entry of cases) {
    const page = bridgePage({
      firstId: 0x10,
      pageBody: (token, callback) => {
        taken.push(token);
        callback(bytes);
      },
      fetch: async (url, init) => entry.answer(new Headers(init.headers).get('Arvel-Callback')),
    });
    // Out of the page's reach before any page script runs.
    assert.equal(page.window.__ARVEL_BODY__, undefined);
    const answer = await page.internals().invoke('plugin:bridge|echo_raw', new Uint8Array(3));
    // The request is what it always was.
    assert.equal(page.requests[0].headers.get('Arvel-Page-Body'), null);
    if (entry.pageBody) {
      assert.deepEqual(taken, [String(0x10)]);
      assert.deepEqual([...new Uint8Array(answer)], entry.resolves);
    } else {
      assert.deepEqual(taken, []);
      assert.deepEqual(plain(answer), entry.resolves);
    }
    taken.length = 0;
  }
});

function pageBodyAnswer(token) {
  return new Response(null, {
    headers: {
      'Arvel-Response': 'ok',
      'Content-Type': 'application/octet-stream',
      'Arvel-Page-Body': token,
    },
  });
}

// A page whose extension sends requests over its socket: `calls` records each call; `answer`
// answers it (default: never); `take` says whether the extension takes it.
function socketPage({ answer, take = () => true, head, fetch } = {}) {
  const calls = [];
  const page = bridgePage({
    firstId: 20,
    origin: 'arvel://localhost',
    head,
    fetch: fetch ?? (async () => ipcAnswer('ok', '"fetched"', 'application/json')),
    call: (url, origin, headers, body, callback) => {
      if (!take()) return false;
      calls.push({ url, origin, headers, body });
      if (answer) Promise.resolve().then(() => answer(callback, calls.length));
      return true;
    },
  });
  return { page, calls };
}

test('once a fetch has reached the scheme, requests go over the page socket', async () => {
  const answers = [
    (callback) => callback(200, 'Arvel-Response\nok\nContent-Type\napplication/json', '{"a":[1]}'),
    (callback) => callback(200, 'Arvel-Response\nok\nContent-Type\ntext/plain', 'hi'),
    (callback) => callback(400, 'Arvel-Response\nerror\nContent-Type\ntext/plain', 'refused'),
    (callback) =>
      callback(
        200,
        'Arvel-Response\nok\nContent-Type\napplication/octet-stream',
        new Uint8Array([0, 255]).buffer,
      ),
    // A body the extension could not hand over as text, read as UTF-8 all the same.
    (callback) =>
      callback(
        200,
        'Content-Type\napplication/json\nArvel-Response\nok',
        new TextEncoder().encode('"\u00e9"').buffer,
      ),
  ];
  const { page, calls } = socketPage({ answer: (callback, n) => answers[n - 1](callback) });
  const internals = page.internals();
  // Out of the page's reach before any page script runs.
  assert.equal(page.window.__ARVEL_CALL__, undefined);
  assert.equal(plain(await internals.invoke('plugin:x|first')), 'fetched');
  assert.equal(calls.length, 0);

  const settled = (promise) =>
    promise.then(
      (v) => ['ok', String(v) === '[object ArrayBuffer]' ? [...new Uint8Array(v)] : plain(v)],
      (e) => ['error', plain(e)],
    );
  const results = [];
  for (const payload of [{ n: 1 }, null, null, new Uint8Array([7]), null]) {
    results.push(await settled(internals.invoke('plugin:x|y', payload)));
  }
  assert.equal(page.requests.length, 1);
  assert.deepEqual(results.slice(0, 3), [['ok', { a: [1] }], ['ok', 'hi'], ['error', 'refused']]);
  assert.deepEqual(results[3], ['ok', [0, 255]]);
  assert.deepEqual(results[4], ['ok', '\u00e9']);
  assert.equal(calls.length, 5);
  const [first] = calls;
  assert.equal(first.url, 'ipc://localhost/plugin%3Ax%7Cy');
  assert.equal(first.origin, 'arvel://localhost');
  assert.equal(first.body, '{"n":1}');
  const key = rendered().invokeKey;
  assert.equal(
    first.headers,
    `Content-Type\napplication/json\nArvel-Callback\n${22}\nArvel-Error\n${23}\nArvel-Invoke-Key\n${key}`,
  );
  // Raw payloads go as bytes; a raw answer comes back as the ArrayBuffer it is.
  assert.deepEqual([...calls[3].body], [7]);
  assert.match(calls[3].headers, /^Content-Type\napplication\/octet-stream\n/);
  assert.equal(internals.callbacks.size, 0);
  assert.deepEqual(page.logs.warn, []);
});

test('a request the extension does not take or declines, or one with headers of its own, goes by fetch', async () => {
  let taking = false;
  const declining = socketPage({ answer: (callback) => callback(1, '', '') });
  const cases = [
    ['not taken', socketPage({ take: () => taking }), 1],
    ['declined', declining, 1],
    ['own headers', socketPage(), 0],
  ];
  for (const [name, { page, calls }, callsMade] of cases) {
    const internals = page.internals();
    await internals.invoke('plugin:x|first');
    const options = name === 'own headers' ? { headers: { 'X-Own': '1' } } : undefined;
    assert.equal(plain(await internals.invoke('plugin:x|y', { n: 2 }, options)), 'fetched', name);
    assert.equal(page.requests.length, 2, name);
    assert.equal(page.requests[1].init.body, '{"n":2}', name);
    if (name === 'declined') {
      // The page keeps to fetch from then on.
      await internals.invoke('plugin:x|z');
      assert.equal(page.requests.length, 3, name);
    }
    assert.equal(calls.length, name === 'not taken' ? 0 : callsMade, name);
  }
});

test('a page that names a policy of its own in its head keeps to fetch', async () => {
  let policy = null;
  const seen = [];
  const { page, calls } = socketPage({
    head: {
      querySelector(selector) {
        seen.push(selector);
        return policy;
      },
    },
  });
  await page.internals().invoke('plugin:x|first');
  policy = {};
  await page.internals().invoke('plugin:x|y');
  policy = null;
  await page.internals().invoke('plugin:x|z');
  assert.equal(calls.length, 0);
  assert.equal(page.requests.length, 3);
  assert.match(seen[0], /meta\[name="referrer" i\]/);
  assert.match(seen[0], /meta\[http-equiv="content-security-policy" i\]/);
});

test('a call that fails on the socket moves the page to the message channel', async () => {
  const { page } = socketPage({ answer: (callback) => callback(0) });
  await page.internals().invoke('plugin:x|first');
  page.internals().invoke('plugin:app|version', { a: 1 });
  assert.ok(await settleUntil(() => page.posted.length > 0));
  assert.equal(page.logs.warn[0][0], fallbackWarning);
  assert.equal(JSON.parse(page.posted[0]).cmd, 'plugin:app|version');
});

test('binary payloads go out as raw bytes', () => {
  const page = bridgePage();
  const sent = page.run(`
    const buffer = new Uint8Array([1, 2, 3]).buffer;
    const payloads = [buffer, new Uint8Array([4, 5]), new DataView(buffer)];
    for (const payload of payloads) window.__ARVEL_INTERNALS__.invoke('plugin:x|raw', payload);
    payloads;
  `);
  page.internals().invoke('plugin:x|raw', [1, 2, 255]);
  assert.equal(page.requests.length, 4);
  for (const { headers } of page.requests) {
    assert.equal(headers.get('Content-Type'), 'application/octet-stream');
  }
  for (let i = 0; i < sent.length; i += 1) assert.equal(page.requests[i].init.body, sent[i]);
  // An array of numbers is sent as those bytes, not as its text.
  const arrayBody = page.requests[3].init.body;
  assert.equal(Object.prototype.toString.call(arrayBody), '[object Uint8Array]');
  assert.deepEqual([...arrayBody], [1, 2, 255]);
});

test('JSON payloads carry maps, byte arrays and objects with their own IPC form', () => {
  const page = bridgePage();
  page.run(`
    window.__ARVEL_INTERNALS__.invoke('plugin:x|json', {
      map: new Map([['a', 1]]),
      bytes: new Uint8Array([9, 8]),
      buffer: new Uint8Array([7]).buffer,
      channel: { __ARVEL_TO_IPC_KEY__() { return '__CHANNEL__:5'; } },
      nested: [{ plain: true }],
    });
  `);
  assert.deepEqual(JSON.parse(page.requests[0].init.body), {
    map: { a: 1 },
    bytes: [9, 8],
    buffer: [7],
    channel: '__CHANNEL__:5',
    nested: [{ plain: true }],
  });
});

test('a payload that cannot be serialized rejects its promise and sends nothing', async () => {
  const page = bridgePage();
  const promise = page.run(`
    const cyclic = {};
    cyclic.self = cyclic;
    window.__ARVEL_INTERNALS__.invoke('plugin:x|json', cyclic);
  `);
  await assert.rejects(promise, (error) => error.name === 'TypeError');
  assert.equal(page.requests.length, 0);
  assert.equal(page.internals().callbacks.size, 0);
});

test('after a failed request the page keeps to the message channel', async (t) => {
  const failures = {
    'a request that fails': async () => {
      throw new TypeError('Load failed');
    },
    'an answer whose body cannot be read': async () => ipcAnswer('ok', '{broken', 'application/json'),
  };
  for (const [name, fetch] of Object.entries(failures)) {
    await t.test(name, async () => {
      const page = bridgePage({ firstId: 40, fetch });
      page.internals().invoke('plugin:app|version', { a: 1 }, { headers: { h: 'v' } });
      assert.ok(await settleUntil(() => page.posted.length > 0));
      assert.equal(page.logs.warn.length, 1);
      assert.equal(page.logs.warn[0][0], fallbackWarning);
      assert.equal(page.posted.length, 1);
      const message = JSON.parse(page.posted[0]);
      assert.deepEqual(Object.keys(message), [
        'cmd',
        'callback',
        'error',
        'payload',
        '__ARVEL_INVOKE_KEY__',
        'options',
      ]);
      assert.deepEqual(message, {
        cmd: 'plugin:app|version',
        callback: 40,
        error: 41,
        payload: { a: 1 },
        __ARVEL_INVOKE_KEY__: rendered().invokeKey,
        options: { headers: { h: 'v' }, customProtocolIpcBlocked: true },
      });

      // Later calls go straight to the message channel, binary parts as arrays of numbers.
      page.run(
        "window.__ARVEL_INTERNALS__.invoke('plugin:x|raw', { data: new Uint8Array([1, 2]) })",
      );
      assert.equal(page.requests.length, 1);
      assert.equal(page.posted.length, 2);
      const second = JSON.parse(page.posted[1]);
      assert.deepEqual(second.payload, { data: [1, 2] });
      assert.deepEqual(second.options, { customProtocolIpcBlocked: true });

      // The message channel's answer settles the promise.
      const promise = page.internals().invoke('plugin:app|name');
      const third = JSON.parse(page.posted[2]);
      page.run(`window.__ARVEL_INTERNALS__.runCallback(${third.callback}, "Mendrix")`);
      assert.equal(await promise, 'Mendrix');
    });
  }
});

test('the invoke key is not reachable from any global', () => {
  const page = bridgePage();
  const key = rendered().invokeKey;
  const seen = new Set();
  const pending = [page.window];
  while (pending.length > 0) {
    const object = pending.pop();
    if (seen.has(object)) continue;
    seen.add(object);
    if (typeof object === 'function') {
      assert.ok(!Function.prototype.toString.call(object).includes(key), 'function source');
    }
    if (object instanceof page.window.Map || object instanceof Map) {
      for (const [name, value] of object) pending.push(name, value);
    }
    const prototype = Object.getPrototypeOf(object);
    if (prototype) pending.push(prototype);
    for (const name of Reflect.ownKeys(object)) {
      assert.notEqual(name, key);
      const descriptor = Object.getOwnPropertyDescriptor(object, name);
      for (const value of [descriptor.value, descriptor.get, descriptor.set]) {
        if (typeof value === 'string') assert.ok(!value.includes(key), String(name));
        if ((typeof value === 'object' && value !== null) || typeof value === 'function') {
          pending.push(value);
        }
      }
    }
  }
  assert.ok(seen.size > 50, 'the walk reached the globals');
});
