// Lets the page remove its own event callbacks.
(function () {
  try {
    Object.defineProperty(window, '__ARVEL_EVENT_PLUGIN_INTERNALS__', {
      value: { unregisterListener: __RAW_unregister_listener_function__ },
    });
  } catch (error) {
    console.error(error);
  }
})();
