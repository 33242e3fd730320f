// The bridge itself: `invoke`, callbacks, channels and resources. Every other module calls the
// native side through `invoke` here, so a page (or a test) sees one door.

function internals() {
  const found = globalThis.__ARVEL_INTERNALS__;
  if (!found) throw new Error('not running inside an Arvel web view');
  return found;
}

// Sends `cmd` ("plugin:<plugin>|<command>") with `args`; the promise settles with the native
// answer or rejects with the bridge's error text, unchanged.
export function invoke(cmd, args = {}, options) {
  return internals().invoke(cmd, args, options);
}

// Registers `callback` with the bridge and gives its id; `once` removes it after the first call.
export function transformCallback(callback, once = false) {
  return internals().transformCallback(callback, once);
}

// A path on disk as a URL the page can load through the protocol named `protocol`.
export function convertFileSrc(filePath, protocol = 'asset') {
  return internals().convertFileSrc(filePath, protocol);
}

// Whether the page runs inside an Arvel web view.
export function isArvel() {
  return Boolean(globalThis.isArvel);
}

// A stream of messages from the native side. The native side sends each message with its index;
// messages are handed to `onmessage` in index order, and the end message (carrying the count)
// releases the callback once every message before it arrived.
export class Channel {
  #onmessage;
  #next = 0;
  #pending = new Map();
  #end = null;

  constructor(onmessage) {
    this.#onmessage = onmessage ?? (() => {});
    this.id = transformCallback((data) => this.#receive(data));
  }

  #receive(data) {
    if (data.end) {
      this.#end = data.index;
    } else if (data.index === this.#next) {
      this.#deliver(data.message);
      while (this.#pending.has(this.#next)) {
        const message = this.#pending.get(this.#next);
        this.#pending.delete(this.#next);
        this.#deliver(message);
      }
    } else {
      this.#pending.set(data.index, data.message);
    }
    if (this.#end !== null && this.#next === this.#end) this.#close();
  }

  #deliver(message) {
    this.#next += 1;
    this.#onmessage(message);
  }

  #close() {
    internals().unregisterCallback(this.id);
  }

  set onmessage(handler) {
    this.#onmessage = handler;
  }

  get onmessage() {
    return this.#onmessage;
  }

  // The form a command argument of channel type takes.
  toJSON() {
    return `__CHANNEL__:${this.id}`;
  }
}

// A native object a command created and the page holds by resource id.
export class Resource {
  #rid;

  constructor(rid) {
    this.#rid = rid;
  }

  get rid() {
    return this.#rid;
  }

  // Drops the native object from the page's resource table.
  close() {
    return invoke('plugin:resources|close', { rid: this.#rid });
  }
}
