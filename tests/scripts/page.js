'use strict';
// A fake page for the rendered scripts: a vm context whose global object is `window`, with the
// browser pieces the scripts use (crypto, fetch, Headers, window.ipc, console, timers, document
// events), each recording what the scripts did with it.

const { execFileSync } = require('node:child_process');
const vm = require('node:vm');

let renderedScripts;

// The output of the render_scripts program, read once per test file.
function rendered() {
  if (!renderedScripts) {
    const program = process.env.ARVEL_RENDER_SCRIPTS;
    if (!program) {
      throw new Error('ARVEL_RENDER_SCRIPTS must name the render_scripts program');
    }
    renderedScripts = JSON.parse(execFileSync(program, { encoding: 'utf8', maxBuffer: 1 << 26 }));
  }
  return renderedScripts;
}

// Timers that run only when the test advances the clock.
class FakeClock {
  constructor() {
    this.now = 0;
    this.timers = [];
  }

  setTimeout(callback, delay = 0) {
    this.timers.push({ at: this.now + delay, callback });
    return this.timers.length;
  }

  advance(milliseconds) {
    const end = this.now + milliseconds;
    for (;;) {
      this.timers.sort((a, b) => a.at - b.at);
      const next = this.timers[0];
      if (!next || next.at > end) break;
      this.timers.shift();
      this.now = next.at;
      next.callback();
    }
    this.now = end;
  }
}

// A mouse or keyboard event that records whether the script cancelled it.
function fakeEvent(fields) {
  const event = {
    defaultPrevented: false,
    propagationStopped: false,
    preventDefault() {
      event.defaultPrevented = true;
    },
    stopImmediatePropagation() {
      event.propagationStopped = true;
    },
    ...fields,
  };
  return event;
}

// An element with the given attributes.
function fakeElement(attributes = {}) {
  return {
    getAttribute(name) {
      return Object.prototype.hasOwnProperty.call(attributes, name) ? attributes[name] : null;
    },
  };
}

// Options: `fetch(url, init)` answers requests (default: never settles); `firstId` is the first
// number getRandomValues yields (then counting up), after the numbers of `ids`; `querySelector`
// serves document lookups and `head` is the document's head; `ipc: false` leaves window.ipc
// out; `pageBody` and `call` stand for the web-process extension's `__ARVEL_BODY__(token,
// callback)` and `__ARVEL_CALL__(url, origin, headers, body, callback)`; `origin` is the page's
// origin.
function createPage(options = {}) {
  const logs = { log: [], warn: [], error: [] };
  const requests = [];
  const posted = [];
  const clock = new FakeClock();
  const documentListeners = {};
  const windowListeners = {};
  let nextId = options.firstId ?? 1000;
  const drawn = [...(options.ids ?? [])];

  const sandbox = {
    console: {
      log: (...args) => logs.log.push(args),
      warn: (...args) => logs.warn.push(args),
      error: (...args) => logs.error.push(args),
    },
    setTimeout: (callback, delay) => clock.setTimeout(callback, delay),
    crypto: {
      getRandomValues(array) {
        for (let i = 0; i < array.length; i += 1) {
          array[i] = drawn.length > 0 ? drawn.shift() : nextId++;
        }
        return array;
      },
    },
    Headers,
    TextDecoder,
    TextEncoder,
    fetch(url, init) {
      requests.push({ url, init, headers: new Headers(init.headers) });
      return options.fetch ? options.fetch(url, init) : new Promise(() => {});
    },
    document: {
      addEventListener(type, listener) {
        (documentListeners[type] ??= []).push(listener);
      },
      querySelector: options.querySelector ?? (() => null),
      head: options.head ?? { querySelector: () => null },
    },
    addEventListener(type, listener, listenerOptions) {
      (windowListeners[type] ??= []).push({ listener, options: listenerOptions });
    },
  };
  if (options.pageBody) {
    sandbox.__ARVEL_BODY__ = options.pageBody;
  }
  if (options.call) {
    sandbox.__ARVEL_CALL__ = options.call;
  }
  if (options.origin) {
    Object.defineProperty(sandbox, 'origin', { get: () => options.origin, configurable: true });
  }
  if (options.ipc !== false) {
    sandbox.ipc = { postMessage: (text) => posted.push(text) };
  }
  const context = vm.createContext(sandbox);
  const window = vm.runInContext('this', context);
  window.window = window;

  return {
    window,
    logs,
    requests,
    posted,
    clock,
    documentListeners,
    windowListeners,
    // Runs one script as the web view would; an exception escaping it fails the test.
    run(script, filename = 'initialization-script.js') {
      return vm.runInContext(script, context, { filename });
    },
    runAll(list) {
      for (const entry of list) this.run(typeof entry === 'string' ? entry : entry.script);
    },
    internals() {
      return window.__ARVEL_INTERNALS__;
    },
    dispatchDocument(type, event) {
      for (const listener of documentListeners[type] ?? []) listener(event);
    },
    dispatchWindow(type, event) {
      for (const { listener } of windowListeners[type] ?? []) listener(event);
    },
  };
}

// Lets pending promise callbacks (the page's and Node's) run.
function settle() {
  return new Promise((resolve) => setImmediate(resolve));
}

// Lets promise callbacks run until `done()` holds (a bounded number of rounds).
async function settleUntil(done, rounds = 100) {
  for (let round = 0; round < rounds && !done(); round += 1) await settle();
  return done();
}

// An answer of the "ipc" scheme as the native side sends it.
function ipcAnswer(status, body, contentType) {
  return new Response(body, {
    headers: { 'Arvel-Response': status, 'Content-Type': contentType },
  });
}

// Copies a value of the page's realm into this one, for deep comparisons.
function plain(value) {
  return JSON.parse(JSON.stringify(value));
}

module.exports = { createPage, fakeElement, fakeEvent, ipcAnswer, plain, rendered, settle, settleUntil };
