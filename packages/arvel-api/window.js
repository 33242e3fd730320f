// Windows by label. Each method is one "plugin:window|..." call naming the window by its label;
// the current window is the one hosting the page.
import { invoke } from './core.js';
import { emit, emitTo, listen, once } from './event.js';
import { PhysicalPosition, PhysicalSize } from './dpi.js';
import { transformImage } from './image.js';

export const UserAttentionType = Object.freeze({ Critical: 'Critical', Informational: 'Informational' });

// Monitors as the commands answer them, with their sizes and positions as objects.
function toMonitor(raw) {
  if (!raw) return null;
  return {
    ...raw,
    position: new PhysicalPosition(raw.position.x, raw.position.y),
    size: new PhysicalSize(raw.size.width, raw.size.height),
  };
}

export class Window {
  constructor(label) {
    this.label = label;
  }

  // The window `label` names, or null when there is none.
  static async getByLabel(label) {
    return (await getAllWindows()).find((w) => w.label === label) ?? null;
  }

  static getCurrent() {
    return getCurrentWindow();
  }

  static getAll() {
    return getAllWindows();
  }

  // A window without a web view, made from a window configuration (`options.label` names it).
  static async create(options) {
    await invoke('plugin:window|create', { options });
    return new Window(options.label);
  }

  #call(command, args = {}) {
    return invoke(`plugin:window|${command}`, { label: this.label, ...args });
  }

  #set(command, value) {
    return this.#call(command, { value });
  }

  // Getters.
  scaleFactor() { return this.#call('scale_factor'); }
  async innerPosition() { const p = await this.#call('inner_position'); return new PhysicalPosition(p.x, p.y); }
  async outerPosition() { const p = await this.#call('outer_position'); return new PhysicalPosition(p.x, p.y); }
  async innerSize() { const s = await this.#call('inner_size'); return new PhysicalSize(s.width, s.height); }
  async outerSize() { const s = await this.#call('outer_size'); return new PhysicalSize(s.width, s.height); }
  isFullscreen() { return this.#call('is_fullscreen'); }
  isMinimized() { return this.#call('is_minimized'); }
  isMaximized() { return this.#call('is_maximized'); }
  isFocused() { return this.#call('is_focused'); }
  isDecorated() { return this.#call('is_decorated'); }
  isResizable() { return this.#call('is_resizable'); }
  isMaximizable() { return this.#call('is_maximizable'); }
  isMinimizable() { return this.#call('is_minimizable'); }
  isClosable() { return this.#call('is_closable'); }
  isVisible() { return this.#call('is_visible'); }
  isEnabled() { return this.#call('is_enabled'); }
  isAlwaysOnTop() { return this.#call('is_always_on_top'); }
  title() { return this.#call('title'); }
  theme() { return this.#call('theme'); }
  async currentMonitor() { return toMonitor(await this.#call('current_monitor')); }
  async primaryMonitor() { return toMonitor(await this.#call('primary_monitor')); }
  async availableMonitors() { return (await this.#call('available_monitors')).map(toMonitor); }
  async monitorFromPoint(x, y) { return toMonitor(await this.#call('monitor_from_point', { x, y })); }
  async cursorPosition() { const p = await this.#call('cursor_position'); return new PhysicalPosition(p.x, p.y); }

  // Actions.
  center() { return this.#call('center'); }
  setFocus() { return this.#call('set_focus'); }
  startDragging() { return this.#call('start_dragging'); }
  close() { return this.#call('close'); }
  destroy() { return this.#call('destroy'); }
  toggleMaximize() { return this.#call('toggle_maximize'); }
  maximize() { return this.#call('maximize'); }
  unmaximize() { return this.#call('unmaximize'); }
  minimize() { return this.#call('minimize'); }
  unminimize() { return this.#call('unminimize'); }
  show() { return this.#call('show'); }
  hide() { return this.#call('hide'); }

  // Setters: each sends its argument as "value".
  setTitle(title) { return this.#set('set_title', title); }
  setResizable(resizable) { return this.#set('set_resizable', resizable); }
  setMaximizable(maximizable) { return this.#set('set_maximizable', maximizable); }
  setMinimizable(minimizable) { return this.#set('set_minimizable', minimizable); }
  setClosable(closable) { return this.#set('set_closable', closable); }
  setDecorations(decorations) { return this.#set('set_decorations', decorations); }
  setShadow(shadow) { return this.#set('set_shadow', shadow); }
  setAlwaysOnBottom(alwaysOnBottom) { return this.#set('set_always_on_bottom', alwaysOnBottom); }
  setAlwaysOnTop(alwaysOnTop) { return this.#set('set_always_on_top', alwaysOnTop); }
  setVisibleOnAllWorkspaces(visible) { return this.#set('set_visible_on_all_workspaces', visible); }
  setContentProtected(protect) { return this.#set('set_content_protected', protect); }
  setFullscreen(fullscreen) { return this.#set('set_fullscreen', fullscreen); }
  setSimpleFullscreen(fullscreen) { return this.#set('set_simple_fullscreen', fullscreen); }
  setFocusable(focusable) { return this.#set('set_focusable', focusable); }
  setEnabled(enabled) { return this.#set('set_enabled', enabled); }
  setSkipTaskbar(skip) { return this.#set('set_skip_taskbar', skip); }
  setCursorGrab(grab) { return this.#set('set_cursor_grab', grab); }
  setCursorVisible(visible) { return this.#set('set_cursor_visible', visible); }
  setIgnoreCursorEvents(ignore) { return this.#set('set_ignore_cursor_events', ignore); }
  setSize(size) { return this.#set('set_size', size); }
  setMinSize(size) { return this.#set('set_min_size', size ?? null); }
  setMaxSize(size) { return this.#set('set_max_size', size ?? null); }
  setSizeConstraints(constraints) { return this.#set('set_size_constraints', constraints); }
  setPosition(position) { return this.#set('set_position', position); }
  setCursorPosition(position) { return this.#set('set_cursor_position', position); }
  setCursorIcon(icon) { return this.#set('set_cursor_icon', icon); }
  setTheme(theme) { return this.#set('set_theme', theme ?? null); }
  setTitleBarStyle(style) { return this.#set('set_title_bar_style', style); }
  requestUserAttention(type) { return this.#set('request_user_attention', type ?? null); }
  startResizeDragging(direction) { return this.#set('start_resize_dragging', direction); }
  setBadgeCount(count) { return this.#set('set_badge_count', count ?? null); }
  setBadgeLabel(label) { return this.#set('set_badge_label', label ?? null); }
  setProgressBar(state) { return this.#set('set_progress_bar', state); }
  setBackgroundColor(color) { return this.#set('set_background_color', color ?? null); }
  setIcon(icon) { return this.#set('set_icon', transformImage(icon)); }
  setEffects(effects) { return this.#set('set_effects', effects ?? null); }

  // Events addressed to this window.
  listen(event, handler) { return listen(event, handler, { target: { kind: 'Window', label: this.label } }); }
  once(event, handler) { return once(event, handler, { target: { kind: 'Window', label: this.label } }); }
  emit(event, payload) { return emit(event, payload); }
  emitTo(target, event, payload) { return emitTo(target, event, payload); }

  onResized(handler) {
    return this.listen('arvel://resize', (e) => handler({ ...e, payload: new PhysicalSize(e.payload.width, e.payload.height) }));
  }
  onMoved(handler) {
    return this.listen('arvel://move', (e) => handler({ ...e, payload: new PhysicalPosition(e.payload.x, e.payload.y) }));
  }
  // Listening takes the close over from the window: the window is destroyed after `handler`
  // returns unless it called `event.preventDefault()`.
  onCloseRequested(handler) {
    return this.listen('arvel://close-requested', async (e) => {
      let prevented = false;
      await handler({ ...e, preventDefault: () => { prevented = true; }, isPreventDefault: () => prevented });
      if (!prevented) await this.destroy();
    });
  }
  async onFocusChanged(handler) {
    const unfocus = await this.listen('arvel://blur', (e) => handler({ ...e, payload: false }));
    const focus = await this.listen('arvel://focus', (e) => handler({ ...e, payload: true }));
    return async () => { await unfocus(); await focus(); };
  }
  onScaleChanged(handler) { return this.listen('arvel://scale-change', handler); }
  onThemeChanged(handler) { return this.listen('arvel://theme-changed', handler); }
}

// The window hosting this page.
export function getCurrentWindow() {
  return new Window(globalThis.__ARVEL_INTERNALS__.metadata.currentWindow.label);
}

// Every window of the application.
export async function getAllWindows() {
  const labels = await invoke('plugin:window|get_all_windows');
  return labels.map((label) => new Window(label));
}
