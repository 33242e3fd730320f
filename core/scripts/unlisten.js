// Removes the page callback of one listener; the listener record itself stays.
const listeners = window[__RAW_listeners_object_name__] || {};
const store = listeners[__RAW_event_name__];
if (store) {
  const listener = store[__RAW_event_id__];
  if (listener) {
    window.__ARVEL_INTERNALS__.unregisterCallback(listener.handlerId);
  }
}
