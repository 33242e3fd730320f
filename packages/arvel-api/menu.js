// Menus, submenus and their items ("plugin:menu|..."). Every object is a resource of the page;
// an item's `action` is called with the item's id each time the item is activated.
import { Channel, invoke, Resource } from './core.js';
import { transformImage } from './image.js';

// The payload of an item given to `new`, `append`, `prepend` or `insert`: an existing object as
// [rid, kind], anything else as its options with `action` turned into a handler channel.
function toPayload(item) {
  if (item instanceof MenuItemBase) return [item.rid, item.kind];
  const { action, items, icon, ...rest } = item;
  const payload = { ...rest };
  if (action) payload.handler = new Channel(action);
  if (items) payload.items = items.map(toPayload);
  if (icon !== undefined) payload.icon = typeof icon === 'string' ? icon : transformImage(icon);
  return payload;
}

// Creates a native object of `kind`; resolves with its resource id and menu id.
async function create(kind, options = {}) {
  const { action, ...rest } = options;
  const payload = toPayload(rest);
  const handler = action ? new Channel(action) : undefined;
  const [rid, id] = await invoke('plugin:menu|new', { kind, options: payload, handler });
  return [rid, id];
}

// An object from a [rid, id, kind] entry that `items`, `get` and `remove_at` answer.
function fromEntry([rid, id, kind]) {
  const classes = { MenuItem, Check: CheckMenuItem, Icon: IconMenuItem, Predefined: PredefinedMenuItem, Submenu, Menu };
  return new classes[kind](rid, id);
}

export class MenuItemBase extends Resource {
  #id;
  #kind;

  constructor(rid, id, kind) {
    super(rid);
    this.#id = id;
    this.#kind = kind;
  }

  get id() { return this.#id; }
  get kind() { return this.#kind; }

  #call(command, args = {}) {
    return invoke(`plugin:menu|${command}`, { rid: this.rid, kind: this.#kind, ...args });
  }

  // For the subclasses: a command on this object with its rid and kind.
  call(command, args) { return this.#call(command, args); }

  toJSON() { return [this.rid, this.#kind]; }
}

// Text, enabled state and accelerator: what every item but a separator has.
class TextItem extends MenuItemBase {
  text() { return this.call('text'); }
  setText(text) { return this.call('set_text', { text }); }
  isEnabled() { return this.call('is_enabled'); }
  setEnabled(enabled) { return this.call('set_enabled', { enabled }); }
  setAccelerator(accelerator) { return this.call('set_accelerator', { accelerator: accelerator ?? null }); }
}

export class MenuItem extends TextItem {
  constructor(rid, id) { super(rid, id, 'MenuItem'); }
  static async new(options) { return new MenuItem(...(await create('MenuItem', options))); }
}

export class CheckMenuItem extends TextItem {
  constructor(rid, id) { super(rid, id, 'Check'); }
  static async new(options) { return new CheckMenuItem(...(await create('Check', options))); }
  isChecked() { return invoke('plugin:menu|is_checked', { rid: this.rid }); }
  setChecked(checked) { return invoke('plugin:menu|set_checked', { rid: this.rid, checked }); }
}

export class IconMenuItem extends TextItem {
  constructor(rid, id) { super(rid, id, 'Icon'); }
  static async new(options) { return new IconMenuItem(...(await create('Icon', options))); }
}

export class PredefinedMenuItem extends MenuItemBase {
  constructor(rid, id) { super(rid, id, 'Predefined'); }
  // `options.item` is the action: "Separator", "Copy", ... or { About: metadata }.
  static async new(options) { return new PredefinedMenuItem(...(await create('Predefined', options))); }
  text() { return this.call('text'); }
  setText(text) { return this.call('set_text', { text }); }
}

// What menus and submenus share: their children.
const containerMethods = {
  append(items) { return this.call('append', { items: [items].flat().map(toPayload) }); },
  prepend(items) { return this.call('prepend', { items: [items].flat().map(toPayload) }); },
  insert(items, position) { return this.call('insert', { items: [items].flat().map(toPayload), position }); },
  async remove(item) { await this.call('remove', { item: [item.rid, item.kind] }); },
  async removeAt(position) {
    const entry = await this.call('remove_at', { position });
    return entry === null ? null : fromEntry(entry);
  },
  async items() { return (await this.call('items')).map(fromEntry); },
  async get(id) {
    const entry = await this.call('get', { id });
    return entry === null ? null : fromEntry(entry);
  },
  // Shows the menu at `at` (a position in the window) or at the pointer.
  popup(at, window) {
    const label = typeof window === 'string' ? window : window?.label;
    return this.call('popup', { window: label ?? null, at: at ?? null });
  },
};

export class Submenu extends TextItem {
  constructor(rid, id) { super(rid, id, 'Submenu'); }
  static async new(options) { return new Submenu(...(await create('Submenu', options))); }
  setAsWindowsMenuForNSApp() { return invoke('plugin:menu|set_as_windows_menu_for_nsapp', { rid: this.rid }); }
  setAsHelpMenuForNSApp() { return invoke('plugin:menu|set_as_help_menu_for_nsapp', { rid: this.rid }); }
}
Object.assign(Submenu.prototype, containerMethods);

export class Menu extends MenuItemBase {
  constructor(rid, id) { super(rid, id, 'Menu'); }
  static async new(options) { return new Menu(...(await create('Menu', options))); }
  // A copy of the default application menu.
  static async default() { return new Menu(...(await invoke('plugin:menu|create_default'))); }
  // Makes this the application's menu; resolves with the menu it replaced, or null.
  async setAsAppMenu() {
    const previous = await invoke('plugin:menu|set_as_app_menu', { rid: this.rid });
    return previous === null ? null : new Menu(...previous);
  }
  // Makes this the menu of `window` (default: the current window); resolves with the menu it
  // replaced, or null.
  async setAsWindowMenu(window) {
    const label = typeof window === 'string' ? window : window?.label;
    const previous = await invoke('plugin:menu|set_as_window_menu', { rid: this.rid, window: label ?? null });
    return previous === null ? null : new Menu(...previous);
  }
}
Object.assign(Menu.prototype, containerMethods);
