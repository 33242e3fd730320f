// Publishes the application's routing pattern, deep-frozen so that the page cannot change it.
(function () {
  try {
    function deepFreeze(object) {
      for (const name of Object.getOwnPropertyNames(object)) {
        const value = object[name];
        if (typeof value === 'object' && value !== null) {
          deepFreeze(value);
        }
      }
      return Object.freeze(object);
    }

    Object.defineProperty(window.__ARVEL_INTERNALS__, '__ARVEL_PATTERN__', {
      value: deepFreeze(__TEMPLATE_pattern__),
    });
  } catch (error) {
    console.error(error);
  }
})();
