// The labels of the window and the web view that show this page.
(function () {
  try {
    Object.defineProperty(window.__ARVEL_INTERNALS__, 'metadata', {
      value: {
        currentWindow: { label: __RAW_window_label__ },
        currentWebview: { label: __RAW_webview_label__ },
      },
    });
  } catch (error) {
    console.error(error);
  }
})();
