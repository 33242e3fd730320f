// Marks the page as one shown by the application and creates the internals object that the
// later scripts fill. An internals object already present (from an earlier script) stays.
(function () {
  try {
    Object.defineProperty(window, 'isArvel', { value: true });
  } catch (error) {
    console.error(error);
  }
  try {
    if (!window.__ARVEL_INTERNALS__) {
      Object.defineProperty(window, '__ARVEL_INTERNALS__', { value: { plugins: {} } });
    }
  } catch (error) {
    console.error(error);
  }
})();
