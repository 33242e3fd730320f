// Every function of the page API with the one bridge call it must make. Shared by the call-shape
// test and the check of those calls against the native command declarations.
import * as app from '../../packages/arvel-api/app.js';
import * as event from '../../packages/arvel-api/event.js';
import * as image from '../../packages/arvel-api/image.js';
import * as menu from '../../packages/arvel-api/menu.js';
import * as path from '../../packages/arvel-api/path.js';
import * as resources from '../../packages/arvel-api/resources.js';
import * as tray from '../../packages/arvel-api/tray.js';
import { LogicalPosition, LogicalSize, PhysicalSize } from '../../packages/arvel-api/dpi.js';
import { Window } from '../../packages/arvel-api/window.js';
import { Webview } from '../../packages/arvel-api/webview.js';

// Answers that let the API build its results.
export function answer(cmd) {
  const shapes = {
    'plugin:window|inner_size': { width: 800, height: 600 },
    'plugin:window|outer_position': { x: 3, y: 4 },
    'plugin:window|cursor_position': { x: 1, y: 2 },
    'plugin:window|current_monitor': { name: 'X', size: { width: 1, height: 2 }, position: { x: 0, y: 0 }, workArea: {}, scaleFactor: 1 },
    'plugin:window|available_monitors': [],
    'plugin:window|get_all_windows': ['main', 'second'],
    'plugin:webview|get_all_webviews': [{ label: 'main', window_label: 'main' }],
    'plugin:webview|webview_size': { width: 10, height: 20 },
    'plugin:menu|new': [7, 'id-7'],
    'plugin:menu|items': [[8, 'a', 'MenuItem'], [9, 'b', 'Check'], [10, 'c', 'Submenu']],
    'plugin:menu|create_default': [11, 'default'],
    'plugin:menu|set_as_app_menu': null,
    'plugin:tray|new': [12, 'tray-1'],
    'plugin:image|new': 13,
    'plugin:image|rgba': [1, 2, 3, 4],
    'plugin:event|listen': 5,
  };
  return cmd in shapes ? shapes[cmd] : null;
}

const win = new Window('second');
const view = new Webview('main', 'main');
const item = new menu.MenuItem(21, 'item-21');
const check = new menu.CheckMenuItem(22, 'check-22');
const sub = new menu.Submenu(23, 'sub-23');
const bar = new menu.Menu(24, 'menu-24');
const trayIcon = new tray.TrayIcon(25, 'tray-25');
const picture = new image.Image(26);
const W = (command, args = {}) => ({ cmd: `plugin:window|${command}`, args: { label: 'second', ...args } });
const V = (command, args = {}) => ({ cmd: `plugin:webview|${command}`, args: { label: 'main', ...args } });
const M = (command, rid, kind, args = {}) => ({ cmd: `plugin:menu|${command}`, args: { rid, kind, ...args } });

// [what, call, expected bridge call]; `args` are as the transport serialises them.
export const rows = [
  // window: getters, actions, setters
  ['window.scaleFactor', () => win.scaleFactor(), W('scale_factor')],
  ['window.innerSize', () => win.innerSize(), W('inner_size')],
  ['window.outerPosition', () => win.outerPosition(), W('outer_position')],
  ['window.isMaximized', () => win.isMaximized(), W('is_maximized')],
  ['window.isAlwaysOnTop', () => win.isAlwaysOnTop(), W('is_always_on_top')],
  ['window.title', () => win.title(), W('title')],
  ['window.theme', () => win.theme(), W('theme')],
  ['window.currentMonitor', () => win.currentMonitor(), W('current_monitor')],
  ['window.availableMonitors', () => win.availableMonitors(), W('available_monitors')],
  ['window.monitorFromPoint', () => win.monitorFromPoint(5, 6), W('monitor_from_point', { x: 5, y: 6 })],
  ['window.center', () => win.center(), W('center')],
  ['window.toggleMaximize', () => win.toggleMaximize(), W('toggle_maximize')],
  ['window.minimize', () => win.minimize(), W('minimize')],
  ['window.hide', () => win.hide(), W('hide')],
  ['window.destroy', () => win.destroy(), W('destroy')],
  ['window.setTitle', () => win.setTitle('Hello'), W('set_title', { value: 'Hello' })],
  ['window.setSize', () => win.setSize(new LogicalSize(640, 480)), W('set_size', { value: { Logical: { width: 640, height: 480 } } })],
  ['window.setMinSize', () => win.setMinSize(null), W('set_min_size', { value: null })],
  ['window.setMaxSize', () => win.setMaxSize(new PhysicalSize(9, 9)), W('set_max_size', { value: { Physical: { width: 9, height: 9 } } })],
  ['window.setPosition', () => win.setPosition(new LogicalPosition(1, 2)), W('set_position', { value: { Logical: { x: 1, y: 2 } } })],
  ['window.setResizable', () => win.setResizable(false), W('set_resizable', { value: false })],
  ['window.setAlwaysOnTop', () => win.setAlwaysOnTop(true), W('set_always_on_top', { value: true })],
  ['window.setFullscreen', () => win.setFullscreen(true), W('set_fullscreen', { value: true })],
  ['window.setCursorIcon', () => win.setCursorIcon('hand'), W('set_cursor_icon', { value: 'hand' })],
  ['window.setTheme', () => win.setTheme(), W('set_theme', { value: null })],
  ['window.requestUserAttention', () => win.requestUserAttention('Critical'), W('request_user_attention', { value: 'Critical' })],
  ['window.setBadgeCount', () => win.setBadgeCount(3), W('set_badge_count', { value: 3 })],
  ['window.setProgressBar', () => win.setProgressBar({ status: 'normal', progress: 50 }), W('set_progress_bar', { value: { status: 'normal', progress: 50 } })],
  ['window.setIcon', () => win.setIcon(picture), W('set_icon', { value: 26 })],
  ['window.setDecorations', () => win.setDecorations(false), W('set_decorations', { value: false })],
  ['window.setSkipTaskbar', () => win.setSkipTaskbar(true), W('set_skip_taskbar', { value: true })],
  ['window.setCursorGrab', () => win.setCursorGrab(true), W('set_cursor_grab', { value: true })],
  ['window.setIgnoreCursorEvents', () => win.setIgnoreCursorEvents(true), W('set_ignore_cursor_events', { value: true })],
  ['window.setTitleBarStyle', () => win.setTitleBarStyle('Overlay'), W('set_title_bar_style', { value: 'Overlay' })],
  ['window.startResizeDragging', () => win.startResizeDragging('East'), W('start_resize_dragging', { value: 'East' })],
  ['window.setBadgeLabel', () => win.setBadgeLabel(), W('set_badge_label', { value: null })],
  ['window.setBackgroundColor', () => win.setBackgroundColor('#ff0000'), W('set_background_color', { value: '#ff0000' })],
  ['window.setEffects', () => win.setEffects(), W('set_effects', { value: null })],
  ['window.cursorPosition', () => win.cursorPosition(), W('cursor_position')],
  ['window.setFocus', () => win.setFocus(), W('set_focus')],
  ['window.startDragging', () => win.startDragging(), W('start_dragging')],
  ['window.setSizeConstraints', () => win.setSizeConstraints({ minWidth: 100 }), W('set_size_constraints', { value: { minWidth: 100 } })],
  ['Window.getAll', () => Window.getAll(), { cmd: 'plugin:window|get_all_windows', args: {} }],
  ['Window.create', () => Window.create({ label: 'third', title: 'T' }), { cmd: 'plugin:window|create', args: { options: { label: 'third', title: 'T' } } }],
  // webview
  ['webview.size', () => view.size(), V('webview_size')],
  ['webview.setZoom', () => view.setZoom(1.5), V('set_webview_zoom', { value: 1.5 })],
  ['webview.setBackgroundColor', () => view.setBackgroundColor([1, 2, 3]), V('set_webview_background_color', { value: [1, 2, 3] })],
  ['webview.hide', () => view.hide(), V('webview_hide')],
  ['webview.show', () => view.show(), V('webview_show')],
  ['webview.setFocus', () => view.setFocus(), V('set_webview_focus')],
  ['webview.setPosition', () => view.setPosition(new LogicalPosition(1, 2)), V('set_webview_position', { value: { Logical: { x: 1, y: 2 } } })],
  ['webview.setSize', () => view.setSize(new LogicalSize(3, 4)), V('set_webview_size', { value: { Logical: { width: 3, height: 4 } } })],
  ['webview.setAutoResize', () => view.setAutoResize(true), V('set_webview_auto_resize', { value: true })],
  ['webview.clearAllBrowsingData', () => view.clearAllBrowsingData(), V('clear_all_browsing_data')],
  ['webview.print', () => view.print(), V('print')],
  ['webview.reparent', () => view.reparent(win), V('reparent', { window: 'second' })],
  ['webview.close', () => view.close(), V('webview_close')],
  ['Webview.getAll', () => Webview.getAll(), { cmd: 'plugin:webview|get_all_webviews', args: {} }],
  // event
  ['event.emit', () => event.emit('ping', { n: 1 }), { cmd: 'plugin:event|emit', args: { event: 'ping', payload: { n: 1 } } }],
  ['event.emitTo label', () => event.emitTo('second', 'ping', 2), { cmd: 'plugin:event|emit_to', args: { target: { kind: 'AnyLabel', label: 'second' }, event: 'ping', payload: 2 } }],
  ['event.emitTo target', () => event.emitTo({ kind: 'App' }, 'ping'), { cmd: 'plugin:event|emit_to', args: { target: { kind: 'App' }, event: 'ping' } }],
  // app
  ['app.getVersion', () => app.getVersion(), { cmd: 'plugin:app|version', args: {} }],
  ['app.getName', () => app.getName(), { cmd: 'plugin:app|name', args: {} }],
  ['app.getIdentifier', () => app.getIdentifier(), { cmd: 'plugin:app|identifier', args: {} }],
  ['app.setTheme', () => app.setTheme('dark'), { cmd: 'plugin:app|set_app_theme', args: { theme: 'dark' } }],
  ['app.setDockVisibility', () => app.setDockVisibility(false), { cmd: 'plugin:app|set_dock_visibility', args: { visible: false } }],
  ['app.getArvelVersion', () => app.getArvelVersion(), { cmd: 'plugin:app|arvel_version', args: {} }],
  ['app.getBundleType', () => app.getBundleType(), { cmd: 'plugin:app|bundle_type', args: {} }],
  ['app.show', () => app.show(), { cmd: 'plugin:app|app_show', args: {} }],
  ['app.hide', () => app.hide(), { cmd: 'plugin:app|app_hide', args: {} }],
  ['app.fetchDataStoreIdentifiers', () => app.fetchDataStoreIdentifiers(), { cmd: 'plugin:app|fetch_data_store_identifiers', args: {} }],
  ['app.removeDataStore', () => app.removeDataStore([1, 2]), { cmd: 'plugin:app|remove_data_store', args: { uuid: [1, 2] } }],
  ['app.defaultWindowIcon', () => app.defaultWindowIcon(), { cmd: 'plugin:app|default_window_icon', args: {} }],
  // path
  ['path.appDataDir', () => path.appDataDir(), { cmd: 'plugin:path|resolve_directory', args: { directory: 14 } }],
  ['path.homeDir', () => path.homeDir(), { cmd: 'plugin:path|resolve_directory', args: { directory: 21 } }],
  ['path.resolveResource', () => path.resolveResource('a/b'), { cmd: 'plugin:path|resolve_directory', args: { directory: 11, path: 'a/b' } }],
  ['path.join', () => path.join('a', 'b'), { cmd: 'plugin:path|join', args: { paths: ['a', 'b'] } }],
  ['path.resolve', () => path.resolve('/a', '..'), { cmd: 'plugin:path|resolve', args: { paths: ['/a', '..'] } }],
  ['path.basename', () => path.basename('/a/b.txt', '.txt'), { cmd: 'plugin:path|basename', args: { path: '/a/b.txt', ext: '.txt' } }],
  ['path.normalize', () => path.normalize('a//b'), { cmd: 'plugin:path|normalize', args: { path: 'a//b' } }],
  ['path.dirname', () => path.dirname('/a/b'), { cmd: 'plugin:path|dirname', args: { path: '/a/b' } }],
  ['path.extname', () => path.extname('b.txt'), { cmd: 'plugin:path|extname', args: { path: 'b.txt' } }],
  ['path.isAbsolute', () => path.isAbsolute('/a'), { cmd: 'plugin:path|is_absolute', args: { path: '/a' } }],
  // image and resources
  ['Image.new', () => image.Image.new(new Uint8Array([1, 2, 3, 4]), 1, 1), { cmd: 'plugin:image|new', args: { rgba: [1, 2, 3, 4], width: 1, height: 1 } }],
  ['image.size', () => picture.size(), { cmd: 'plugin:image|size', args: { rid: 26 } }],
  ['image.rgba', () => picture.rgba(), { cmd: 'plugin:image|rgba', args: { rid: 26 } }],
  ['image.close', () => picture.close(), { cmd: 'plugin:resources|close', args: { rid: 26 } }],
  ['resources.close', () => resources.close(30), { cmd: 'plugin:resources|close', args: { rid: 30 } }],
  // menu
  ['MenuItem.new', () => menu.MenuItem.new({ id: 'x', text: 'X', accelerator: 'Ctrl+X' }), { cmd: 'plugin:menu|new', args: { kind: 'MenuItem', options: { id: 'x', text: 'X', accelerator: 'Ctrl+X' } } }],
  ['PredefinedMenuItem.new', () => menu.PredefinedMenuItem.new({ item: 'Separator' }), { cmd: 'plugin:menu|new', args: { kind: 'Predefined', options: { item: 'Separator' } } }],
  ['CheckMenuItem.new', () => menu.CheckMenuItem.new({ text: 'C', checked: true }), { cmd: 'plugin:menu|new', args: { kind: 'Check', options: { text: 'C', checked: true } } }],
  ['IconMenuItem.new', () => menu.IconMenuItem.new({ text: 'I', icon: 'Folder' }), { cmd: 'plugin:menu|new', args: { kind: 'Icon', options: { text: 'I', icon: 'Folder' } } }],
  ['Menu.new with items', () => menu.Menu.new({ items: [item, { text: 'Y' }] }), { cmd: 'plugin:menu|new', args: { kind: 'Menu', options: { items: [[21, 'MenuItem'], { text: 'Y' }] } } }],
  ['menu.append', () => bar.append([sub, check]), M('append', 24, 'Menu', { items: [[23, 'Submenu'], [22, 'Check']] })],
  ['submenu.prepend', () => sub.prepend(item), M('prepend', 23, 'Submenu', { items: [[21, 'MenuItem']] })],
  ['submenu.insert', () => sub.insert(item, 2), M('insert', 23, 'Submenu', { items: [[21, 'MenuItem']], position: 2 })],
  ['menu.remove', () => bar.remove(item), M('remove', 24, 'Menu', { item: [21, 'MenuItem'] })],
  ['menu.removeAt', () => bar.removeAt(0), M('remove_at', 24, 'Menu', { position: 0 })],
  ['menu.items', () => bar.items(), M('items', 24, 'Menu')],
  ['menu.get', () => sub.get('x'), M('get', 23, 'Submenu', { id: 'x' })],
  ['menu.popup', () => bar.popup(new LogicalPosition(5, 5), win), M('popup', 24, 'Menu', { window: 'second', at: { Logical: { x: 5, y: 5 } } })],
  ['item.setText', () => item.setText('Z'), M('set_text', 21, 'MenuItem', { text: 'Z' })],
  ['item.setEnabled', () => item.setEnabled(false), M('set_enabled', 21, 'MenuItem', { enabled: false })],
  ['item.setAccelerator', () => item.setAccelerator(null), M('set_accelerator', 21, 'MenuItem', { accelerator: null })],
  ['check.setChecked', () => check.setChecked(true), { cmd: 'plugin:menu|set_checked', args: { rid: 22, checked: true } }],
  ['check.isChecked', () => check.isChecked(), { cmd: 'plugin:menu|is_checked', args: { rid: 22 } }],
  ['Menu.default', () => menu.Menu.default(), { cmd: 'plugin:menu|create_default', args: {} }],
  ['menu.setAsAppMenu', () => bar.setAsAppMenu(), { cmd: 'plugin:menu|set_as_app_menu', args: { rid: 24 } }],
  ['menu.setAsWindowMenu', () => bar.setAsWindowMenu(), { cmd: 'plugin:menu|set_as_window_menu', args: { rid: 24, window: null } }],
  ['submenu.setAsWindowsMenuForNSApp', () => sub.setAsWindowsMenuForNSApp(), { cmd: 'plugin:menu|set_as_windows_menu_for_nsapp', args: { rid: 23 } }],
  ['item.isEnabled', () => item.isEnabled(), M('is_enabled', 21, 'MenuItem')],
  ['item.text', () => item.text(), M('text', 21, 'MenuItem')],
  ['submenu.setAsHelpMenuForNSApp', () => sub.setAsHelpMenuForNSApp(), { cmd: 'plugin:menu|set_as_help_menu_for_nsapp', args: { rid: 23 } }],
  // tray
  ['TrayIcon.getById', () => tray.TrayIcon.getById('t'), { cmd: 'plugin:tray|get_by_id', args: { id: 't' } }],
  ['TrayIcon.removeById', () => tray.TrayIcon.removeById('t'), { cmd: 'plugin:tray|remove_by_id', args: { id: 't' } }],
  ['tray.setIcon', () => trayIcon.setIcon(picture), { cmd: 'plugin:tray|set_icon', args: { rid: 25, icon: 26 } }],
  ['tray.setMenu', () => trayIcon.setMenu(bar), { cmd: 'plugin:tray|set_menu', args: { rid: 25, menu: [24, 'Menu'] } }],
  ['tray.setTooltip', () => trayIcon.setTooltip('tip'), { cmd: 'plugin:tray|set_tooltip', args: { rid: 25, tooltip: 'tip' } }],
  ['tray.setTitle', () => trayIcon.setTitle(null), { cmd: 'plugin:tray|set_title', args: { rid: 25, title: null } }],
  ['tray.setTempDirPath', () => trayIcon.setTempDirPath('/tmp'), { cmd: 'plugin:tray|set_temp_dir_path', args: { rid: 25, path: '/tmp' } }],
  ['tray.setVisible', () => trayIcon.setVisible(false), { cmd: 'plugin:tray|set_visible', args: { rid: 25, visible: false } }],
  ['tray.setIconAsTemplate', () => trayIcon.setIconAsTemplate(true), { cmd: 'plugin:tray|set_icon_as_template', args: { rid: 25, asTemplate: true } }],
  ['tray.setShowMenuOnLeftClick', () => trayIcon.setShowMenuOnLeftClick(false), { cmd: 'plugin:tray|set_show_menu_on_left_click', args: { rid: 25, onLeft: false } }],
];
