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

      fetch(internals.convertFileSrc(cmd, 'ipc'), { method: 'POST', body: data, headers }).then(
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
