// The page's print function opens the print dialog through the web view command.
(function () {
  try {
    window.print = function print() {
      return window.__ARVEL_INTERNALS__.invoke('plugin:webview|print');
    };
  } catch (error) {
    console.error(error);
  }
})();
