// Records one listener of the page: its target and the callback that receives the event.
(function () {
  try {
    const objectName = __RAW_listeners_object_name__;
    const eventName = __RAW_event_name__;
    if (window[objectName] === undefined) {
      Object.defineProperty(window, objectName, { value: Object.create(null) });
    }
    const listeners = window[objectName];
    if (listeners[eventName] === undefined) {
      Object.defineProperty(listeners, eventName, { value: Object.create(null) });
    }
    Object.defineProperty(listeners[eventName], __RAW_event_id__, {
      value: { target: __RAW_target__, handlerId: __RAW_handler_id__ },
      configurable: true,
    });
  } catch (error) {
    console.error(error);
  }
})();
