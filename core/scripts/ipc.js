// Routes every command message according to the application's pattern: straight to the
// transport ("brownfield"), or through the isolation frame ("isolation").
(function () {
  try {
    const isolationOrigin = __TEMPLATE_isolation_origin__;
    const internals = window.__ARVEL_INTERNALS__;
    const pattern = internals.__ARVEL_PATTERN__.pattern;

    const isolation = Object.create(null);
    isolation.queue = [];
    isolation.ready = false;
    isolation.frame = null;

    const isolationKeys = ['contentType', 'nonce', 'payload'];

    // A message event carrying an encrypted payload from the isolation frame.
    function isIsolationMessage(event) {
      if (typeof event !== 'object' || event === null) {
        return false;
      }
      const data = event.data;
      if (typeof data !== 'object' || data === null) {
        return false;
      }
      const payload = data.payload;
      if (typeof payload !== 'object' || payload === null) {
        return false;
      }
      const keys = Object.keys(payload);
      return keys.length > 0 && keys.every((key) => isolationKeys.includes(key));
    }

    // A command message that the isolation frame may encrypt.
    function isIsolationPayload(message) {
      return (
        typeof message === 'object' &&
        message !== null &&
        'callback' in message &&
        'error' in message &&
        !isIsolationMessage(message)
      );
    }

    // The form a value takes to cross to the isolation frame.
    function toIpc(value) {
      if (Array.isArray(value)) {
        return value.map(toIpc);
      }
      if (typeof value === 'object' && value !== null) {
        if ('__ARVEL_TO_IPC_KEY__' in value) {
          return value.__ARVEL_TO_IPC_KEY__();
        }
        if (value.constructor === Object) {
          const result = {};
          for (const [key, member] of Object.entries(value)) {
            result[key] = toIpc(member);
          }
          return result;
        }
      }
      return value;
    }

    function sendToIsolation(message) {
      if (!isolation.frame) {
        const frame = document.querySelector('iframe#__arvel_isolation__');
        if (frame) {
          if (typeof frame.src === 'string' && frame.src.startsWith(isolationOrigin)) {
            isolation.frame = frame;
          } else {
            console.error('Arvel IPC found an isolation iframe, but it had the wrong origin');
          }
        }
      }
      if (!isolation.frame || !isolation.frame.contentWindow) {
        console.error('Arvel "Isolation" Pattern could not find the Isolation iframe window');
        return;
      }
      message.payload = toIpc(message.payload);
      isolation.frame.contentWindow.postMessage(message, '*');
    }

    function ipc(message) {
      if (pattern === 'brownfield') {
        internals.postMessage(message);
        return;
      }
      if (pattern === 'isolation') {
        if (!isIsolationPayload(message)) {
          console.error('Arvel "Isolation" Pattern found an invalid isolation message payload', message);
          return;
        }
        if (isolation.ready) {
          sendToIsolation(message);
        } else {
          isolation.queue.push(message);
        }
        return;
      }
      if (pattern === 'error') {
        console.error(
          'Arvel IPC found a Arvel Pattern, but it was an error. Check for other log messages to find the cause.',
        );
        return;
      }
      console.error('Arvel IPC did not find a Arvel Pattern that it understood.');
    }

    if (pattern === 'isolation') {
      window.addEventListener(
        'message',
        (event) => {
          if (event.data === '__ARVEL_ISOLATION_READY__') {
            isolation.ready = true;
            const queued = isolation.queue;
            isolation.queue = [];
            for (const message of queued) {
              sendToIsolation(message);
            }
            return;
          }
          if (isIsolationMessage(event)) {
            internals.postMessage(event.data);
          }
        },
        false,
      );
    }

    Object.defineProperty(internals, 'ipc', { value: Object.freeze(ipc) });
  } catch (error) {
    console.error(error);
  }
})();
