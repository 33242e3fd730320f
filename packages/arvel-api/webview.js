// Web views by label. Each method is one "plugin:webview|..." call naming the web view by its
// label; the current web view is the one showing the page.
import { invoke } from './core.js';
import { emit, emitTo, listen, once } from './event.js';
import { PhysicalPosition, PhysicalSize } from './dpi.js';
import { Window } from './window.js';

export class Webview {
  constructor(label, windowLabel) {
    this.label = label;
    this.windowLabel = windowLabel;
  }

  static async getByLabel(label) {
    return (await getAllWebviews()).find((w) => w.label === label) ?? null;
  }

  static getCurrent() {
    return getCurrentWebview();
  }

  static getAll() {
    return getAllWebviews();
  }

  #call(command, args = {}) {
    return invoke(`plugin:webview|${command}`, { label: this.label, ...args });
  }

  // The window that holds this web view.
  get window() {
    return new Window(this.windowLabel);
  }

  async position() { const p = await this.#call('webview_position'); return new PhysicalPosition(p.x, p.y); }
  async size() { const s = await this.#call('webview_size'); return new PhysicalSize(s.width, s.height); }
  setPosition(position) { return this.#call('set_webview_position', { value: position }); }
  setSize(size) { return this.#call('set_webview_size', { value: size }); }
  setZoom(scaleFactor) { return this.#call('set_webview_zoom', { value: scaleFactor }); }
  setAutoResize(autoResize) { return this.#call('set_webview_auto_resize', { value: autoResize }); }
  setBackgroundColor(color) { return this.#call('set_webview_background_color', { value: color ?? null }); }
  setFocus() { return this.#call('set_webview_focus'); }
  print() { return this.#call('print'); }
  clearAllBrowsingData() { return this.#call('clear_all_browsing_data'); }
  show() { return this.#call('webview_show'); }
  hide() { return this.#call('webview_hide'); }
  close() { return this.#call('webview_close'); }
  async reparent(window) {
    const label = typeof window === 'string' ? window : window.label;
    await this.#call('reparent', { window: label });
    this.windowLabel = label;
  }

  // Events addressed to this web view.
  listen(event, handler) { return listen(event, handler, { target: { kind: 'Webview', label: this.label } }); }
  once(event, handler) { return once(event, handler, { target: { kind: 'Webview', label: this.label } }); }
  emit(event, payload) { return emit(event, payload); }
  emitTo(target, event, payload) { return emitTo(target, event, payload); }
}

// A window with one web view of the same label, made from a window configuration.
export async function createWebviewWindow(options) {
  await invoke('plugin:webview|create_webview_window', { options });
  return new Webview(options.label, options.label);
}

// The web view showing this page.
export function getCurrentWebview() {
  const { currentWebview, currentWindow } = globalThis.__ARVEL_INTERNALS__.metadata;
  return new Webview(currentWebview.label, currentWindow.label);
}

// Every web view of the application.
export async function getAllWebviews() {
  const refs = await invoke('plugin:webview|get_all_webviews');
  return refs.map((ref) => new Webview(ref.label, ref.window_label));
}
