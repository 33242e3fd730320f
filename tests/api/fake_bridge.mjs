// A fake of the page-side bridge the page API calls: `invoke` records each call (its arguments
// as the transport would serialise them) and answers from the test's `answer` function; the
// callback registry and the event plugin's page half behave as the real ones do.

export function installFakeBridge({ answer = () => null, window = 'main', webview = window } = {}) {
  const calls = [];
  const callbacks = new Map();
  const unregistered = [];
  let nextId = 1;
  const internals = {
    metadata: { currentWindow: { label: window }, currentWebview: { label: webview } },
    plugins: { path: { sep: '/', delimiter: ':' } },
    callbacks,
    invoke(cmd, args = {}, options) {
      const call = { cmd, args: JSON.parse(JSON.stringify(args)) };
      if (options !== undefined) call.options = options;
      calls.push(call);
      try {
        return Promise.resolve(answer(call.cmd, call.args));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    transformCallback(callback, once = false) {
      const id = nextId++;
      callbacks.set(id, (data) => {
        if (once) callbacks.delete(id);
        return callback?.(data);
      });
      return id;
    },
    unregisterCallback(id) {
      unregistered.push(id);
      callbacks.delete(id);
    },
    runCallback(id, data) {
      callbacks.get(id)?.(data);
    },
    convertFileSrc(path, protocol = 'asset') {
      return `${protocol}://localhost/${encodeURIComponent(path)}`;
    },
  };
  const removedListeners = [];
  globalThis.__ARVEL_INTERNALS__ = internals;
  globalThis.__ARVEL_EVENT_PLUGIN_INTERNALS__ = {
    unregisterListener(event, eventId) {
      removedListeners.push({ event, eventId });
    },
  };
  globalThis.isArvel = true;
  return { calls, callbacks, unregistered, removedListeners, internals };
}

// Lets pending promise callbacks run.
export const settle = () => new Promise((resolve) => setImmediate(resolve));
