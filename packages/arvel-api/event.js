// The event bus from the page: listen, once, emit, emitTo. Every listen gives back the function
// that removes the listener.
import { invoke, transformCallback } from './core.js';

// The framework's own events.
export const ArvelEvent = Object.freeze({
  WINDOW_CREATED: 'arvel://window-created',
  WEBVIEW_CREATED: 'arvel://webview-created',
  WINDOW_RESIZED: 'arvel://resize',
  WINDOW_MOVED: 'arvel://move',
  WINDOW_CLOSE_REQUESTED: 'arvel://close-requested',
  WINDOW_DESTROYED: 'arvel://destroyed',
  WINDOW_FOCUS: 'arvel://focus',
  WINDOW_BLUR: 'arvel://blur',
  WINDOW_SCALE_FACTOR_CHANGED: 'arvel://scale-change',
  WINDOW_THEME_CHANGED: 'arvel://theme-changed',
  DRAG_ENTER: 'arvel://drag-enter',
  DRAG_OVER: 'arvel://drag-over',
  DRAG_DROP: 'arvel://drag-drop',
  DRAG_LEAVE: 'arvel://drag-leave',
});

// A target as the event commands take it: a label alone means anything with that label.
export function toEventTarget(target) {
  if (target === undefined || target === null) return { kind: 'Any' };
  if (typeof target === 'string') return { kind: 'AnyLabel', label: target };
  return target;
}

async function unlisten(event, eventId) {
  // The page drops its own callback; the native side drops the registration.
  globalThis.__ARVEL_EVENT_PLUGIN_INTERNALS__?.unregisterListener(event, eventId);
  await invoke('plugin:event|unlisten', { event, eventId });
}

// Calls `handler` with each `event` addressed to `options.target` (default: every emission).
// Resolves with the function that removes the listener.
export async function listen(event, handler, options = {}) {
  const handlerId = transformCallback(handler);
  let eventId;
  try {
    eventId = await invoke('plugin:event|listen', {
      event,
      target: toEventTarget(options.target),
      handler: handlerId,
    });
  } catch (error) {
    globalThis.__ARVEL_INTERNALS__.unregisterCallback(handlerId);
    throw error;
  }
  return () => unlisten(event, eventId);
}

// Like `listen`, for the first event only: the listener removes itself before `handler` runs.
export async function once(event, handler, options = {}) {
  let remove = null;
  let fired = false;
  remove = await listen(
    event,
    (e) => {
      if (fired) return;
      fired = true;
      if (remove) void remove();
      handler(e);
    },
    options,
  );
  // An event that came before the bridge answered the listen: remove the listener now.
  if (fired) void remove();
  return remove;
}

// Emits `event` with `payload` to every listener.
export function emit(event, payload) {
  return invoke('plugin:event|emit', { event, payload });
}

// Emits `event` with `payload` to the listeners of `target` (a label: anything with that label).
export function emitTo(target, event, payload) {
  return invoke('plugin:event|emit_to', { target: toEventTarget(target), event, payload });
}
