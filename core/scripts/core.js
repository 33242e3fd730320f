// The page-side bridge: file URLs, the callback registry and invoke, which sends a command and
// returns a promise of its answer.
(function () {
  try {
    const osName = __TEMPLATE_os_name__;
    const protocolScheme = __TEMPLATE_protocol_scheme__;
    const internals = window.__ARVEL_INTERNALS__;

    // One buffer for every id drawn: invoke draws two per call.
    const idBuffer = new Uint32Array(1);
    function uid() {
      return window.crypto.getRandomValues(idBuffer)[0];
    }

    function convertFileSrc(filePath, protocol = 'asset') {
      const path = encodeURIComponent(filePath);
      return osName === 'windows' || osName === 'android'
        ? `${protocolScheme}://${protocol}.localhost/${path}`
        : `${protocol}://localhost/${path}`;
    }

    const callbacks = new Map();

    // A drawn id that is still registered is drawn again: with thousands of calls in flight,
    // 32-bit ids meet often enough that a reused id would hand one call's answer to another.
    function transformCallback(callback, once = false) {
      let id = uid();
      while (callbacks.has(id)) {
        id = uid();
      }
      callbacks.set(id, (data) => {
        if (once) {
          callbacks.delete(id);
        }
        return callback ? callback(data) : undefined;
      });
      return id;
    }

    function unregisterCallback(id) {
      callbacks.delete(id);
    }

    function runCallback(id, data) {
      const callback = callbacks.get(id);
      if (callback) {
        callback(data);
      } else {
        console.warn(
          `[ARVEL] Couldn't find callback id ${id}. This can happen when the page was reloaded ` +
            'while the native side was still running an asynchronous operation.',
        );
      }
    }

    // Hands one message to the router; a message that cannot be sent rejects its promise.
    function send(message, reject) {
      try {
        internals.ipc(message);
      } catch (failure) {
        callbacks.delete(message.callback);
        callbacks.delete(message.error);
        reject(failure);
      }
    }

    // Calls made before the router exists, sent in call order once it does.
    const queued = [];
    let waiting = false;

    function sendQueuedWhenReady() {
      if (!internals.ipc) {
        setTimeout(sendQueuedWhenReady, 50);
        return;
      }
      waiting = false;
      const calls = queued.splice(0, queued.length);
      for (const call of calls) {
        call();
      }
    }

    function invoke(cmd, payload = {}, options) {
      return new Promise((resolve, reject) => {
        const callback = transformCallback((response) => {
          resolve(response);
          callbacks.delete(error);
        }, true);
        const error = transformCallback((failure) => {
          reject(failure);
          callbacks.delete(callback);
        }, true);
        const message = { cmd, callback, error, payload, options };
        if (internals.ipc) {
          send(message, reject);
          return;
        }
        queued.push(() => send(message, reject));
        if (!waiting) {
          waiting = true;
          setTimeout(sendQueuedWhenReady, 50);
        }
      });
    }

    Object.defineProperty(internals, 'convertFileSrc', { value: convertFileSrc });
    Object.defineProperty(internals, 'transformCallback', { value: transformCallback });
    Object.defineProperty(internals, 'unregisterCallback', { value: unregisterCallback });
    Object.defineProperty(internals, 'runCallback', { value: runCallback });
    Object.defineProperty(internals, 'callbacks', { value: callbacks });
    Object.defineProperty(internals, 'invoke', { value: invoke });
  } catch (error) {
    console.error(error);
  }
})();
