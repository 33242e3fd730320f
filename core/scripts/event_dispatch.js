// The function that delivers an event to the page's listeners: for each listener id, in order,
// the listener's callback receives the event. Ids without a listener (a reloaded page) are
// skipped.
(function () {
  try {
    const listenersObject = __RAW_listeners_object_name__;
    Object.defineProperty(window, __RAW_function_name__, {
      value: (eventData, ids) => {
        const listeners = window[listenersObject];
        const store = (listeners && listeners[eventData.event]) || {};
        for (const id of ids) {
          const listener = store[id];
          if (listener) {
            eventData.id = id;
            try {
              window.__ARVEL_INTERNALS__.runCallback(listener.handlerId, eventData);
            } catch (error) {
              console.error(error);
            }
          }
        }
      },
    });
  } catch (error) {
    console.error(error);
  }
})();
