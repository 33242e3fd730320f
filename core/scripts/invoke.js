// The transport of the page: sends one command message to the native side, over the "ipc"
// scheme first and over the web view's message channel once that has failed. The invoke key
// lives only in this function's constants; the one global effect is the postMessage member.
(function () {
  try {
    const processIpcMessage = __RAW_process_ipc_message_fn__;
    const osName = __TEMPLATE_os_name__;
    const fetchChannelDataCommand = __TEMPLATE_fetch_channel_data_command__;
    const invokeKey = __TEMPLATE_invoke_key__;
    const internals = window.__ARVEL_INTERNALS__;
    const fallbackWarning =
      'IPC custom protocol failed, Arvel will now use the postMessage interface instead';
    // Set by the shell's web-process extension where there is one: a large raw answer then
    // reaches this page in shared memory, and its answer over the scheme names it by a token
    // (the "Arvel-Page-Body" header). Taken out of the page's reach before any page script runs.
    const takePageBody = typeof window.__ARVEL_BODY__ === 'function' ? window.__ARVEL_BODY__ : null;
    if (takePageBody !== null) {
      delete window.__ARVEL_BODY__;
    }
    // Set by the same extension: sends a command request over the page's own socket to the
    // native side, which answers it as the "ipc" scheme answers a fetch of it, without the
    // engine's loader. It takes a request only from a document whose origin it knows, and
    // answers false when it does not take it; the request then goes by fetch.
    const sendCall = typeof window.__ARVEL_CALL__ === 'function' ? window.__ARVEL_CALL__ : null;
    if (sendCall !== null) {
      delete window.__ARVEL_CALL__;
    }
    // Taken now, before any page script runs: the document's origin as the engine names it.
    const apply = Reflect.apply;
    const originGetter = Object.getOwnPropertyDescriptor(window, 'origin')?.get;
    const decoder = new TextDecoder();
    const encoder = new TextEncoder();
    // The socket carries a document's requests once a fetch of one of them has succeeded (its
    // content security policy lets it reach the scheme; a policy that does not sends it to the
    // message channel) and until the document names a policy of its own in its head, a content
    // security policy or a referrer policy, which fetch alone then applies. A referrer policy
    // in the document's response is seen by the native side, which declines the request.
    let fetchedOnce = false;
    let ownPolicy = false;

    // Set once a request over the "ipc" scheme has failed; this page then keeps to the
    // message channel.
    let customProtocolIpcFailed = false;

    // The media type of the answer: the content type up to its first comma.
    function answerType(response) {
      const type = response.headers.get('content-type');
      if (type === null) {
        return '';
      }
      const comma = type.indexOf(',');
      return comma === -1 ? type : type.slice(0, comma);
    }

    // A request over the page's socket, answered with what the transport reads of a fetch's
    // response; null when the extension does not take it.
    function callOverSocket(url, init) {
      if (sendCall === null || originGetter === undefined || !fetchedOnce || ownPolicy) {
        return null;
      }
      const policy = 'meta[name="referrer" i], meta[http-equiv="content-security-policy" i]';
      if (document.head?.querySelector(policy)) {
        ownPolicy = true;
        return null;
      }
      const { headers, body } = init;
      const bytes = ArrayBuffer.isView(body)
        ? new Uint8Array(body.buffer, body.byteOffset, body.byteLength)
        : body;
      const headerText = Object.entries(headers).flat().join('\n');
      let settle;
      const answer = new Promise((resolve, reject) => {
        settle = { resolve, reject };
      });
      const onAnswer = (status, headerLines, content) => {
        if (status === 0) {
          settle.reject(new TypeError('Load failed'));
          return;
        }
        if (status === 1) {
          ownPolicy = true;
          settle.resolve(fetch(url, init));
          return;
        }
        const names = new Map();
        const lines = headerLines === '' ? [] : headerLines.split('\n');
        for (let i = 0; i + 1 < lines.length; i += 2) {
          const name = lines[i].toLowerCase();
          // Repeated names read as one, as a Headers object reads them.
          names.set(name, names.has(name) ? `${names.get(name)}, ${lines[i + 1]}` : lines[i + 1]);
        }
        const text = () => (typeof content === 'string' ? content : decoder.decode(content));
        settle.resolve({
          headers: { get: (name) => names.get(name.toLowerCase()) ?? null },
          json: () => Promise.resolve().then(() => JSON.parse(text())),
          text: () => Promise.resolve(text()),
          arrayBuffer: () =>
            Promise.resolve(typeof content === 'string' ? encoder.encode(content).buffer : content),
        });
      };
      const sent = sendCall(url, apply(originGetter, window, []), headerText, bytes, onAnswer);
      return sent ? answer : null;
    }

    function sendOverChannel(message) {
      const { cmd, callback, error, payload, options } = message;
      const channelMessage = {
        cmd,
        callback,
        error,
        payload,
        __ARVEL_INVOKE_KEY__: invokeKey,
        options: { ...options, customProtocolIpcBlocked: customProtocolIpcFailed },
      };
      window.ipc.postMessage(processIpcMessage(channelMessage).data);
    }

    function sendIpcMessage(message) {
      const { cmd, callback, error, payload, options } = message;
      if (customProtocolIpcFailed || (osName === 'android' && cmd !== fetchChannelDataCommand)) {
        sendOverChannel(message);
        return;
      }

      const { contentType, data } = processIpcMessage(payload);
      let headers;
      if (options && options.headers) {
        // The bridge's own headers replace same-named ones of the caller, in any letter case.
        headers = new Headers(options.headers);
        headers.set('Content-Type', contentType);
        headers.set('Arvel-Callback', callback);
        headers.set('Arvel-Error', error);
        headers.set('Arvel-Invoke-Key', invokeKey);
      } else {
        headers = {
          'Content-Type': contentType,
          'Arvel-Callback': callback,
          'Arvel-Error': error,
          'Arvel-Invoke-Key': invokeKey,
        };
      }

      const fallBack = (failure) => {
        console.warn(fallbackWarning, failure);
        customProtocolIpcFailed = true;
        try {
          sendOverChannel(message);
        } catch (channelFailure) {
          console.error(channelFailure);
        }
      };

      const url = internals.convertFileSrc(cmd, 'ipc');
      const init = { method: 'POST', body: data, headers };
      // A page's own headers keep to fetch, which merges them as a Headers object does.
      const overSocket = headers instanceof Headers ? null : callOverSocket(url, init);
      const request =
        overSocket ??
        fetch(url, init).then((response) => {
          fetchedOnce = true;
          return response;
        });
      request.then(
        (response) => {
          const id = response.headers.get('Arvel-Response') === 'ok' ? callback : error;
          const type = answerType(response);
          const pageBody = takePageBody !== null ? response.headers.get('Arvel-Page-Body') : null;
          const body =
            pageBody !== null
              ? new Promise((resolve) => takePageBody(pageBody, resolve))
              : type === 'application/json'
                ? response.json()
                : type === 'text/plain'
                  ? response.text()
                  : response.arrayBuffer();
          // The callback runs outside the failure handler: a throwing callback must not make
          // the command go out a second time.
          return body.then((answer) => {
            internals.runCallback(id, answer);
          }, fallBack);
        },
        fallBack,
      );
    }

    Object.defineProperty(internals, 'postMessage', { value: sendIpcMessage });
  } catch (error) {
    console.error(error);
  }
})();
