// Status-bar icons ("plugin:tray|..."). A tray is a resource of the application; `action` gets
// its pointer events.
import { Channel, invoke, Resource } from './core.js';
import { transformImage } from './image.js';

export class TrayIcon extends Resource {
  constructor(rid, id) {
    super(rid);
    this.id = id;
  }

  static async new(options = {}) {
    const { action, icon, menu, ...rest } = options;
    const handler = new Channel(action);
    const given = { ...rest };
    if (icon !== undefined) given.icon = transformImage(icon);
    if (menu !== undefined) given.menu = [menu.rid, menu.kind];
    const [rid, id] = await invoke('plugin:tray|new', { options: given, handler });
    return new TrayIcon(rid, id);
  }

  // The tray with the id `id`, or null.
  static async getById(id) {
    const rid = await invoke('plugin:tray|get_by_id', { id });
    return rid === null ? null : new TrayIcon(rid, id);
  }

  // Removes the tray with the id `id`.
  static removeById(id) {
    return invoke('plugin:tray|remove_by_id', { id });
  }

  #call(command, args) {
    return invoke(`plugin:tray|${command}`, { rid: this.rid, ...args });
  }

  setIcon(icon) { return this.#call('set_icon', { icon: transformImage(icon) }); }
  setMenu(menu) { return this.#call('set_menu', { menu: menu ? [menu.rid, menu.kind] : null }); }
  setTooltip(tooltip) { return this.#call('set_tooltip', { tooltip: tooltip ?? null }); }
  setTitle(title) { return this.#call('set_title', { title: title ?? null }); }
  setVisible(visible) { return this.#call('set_visible', { visible }); }
  setTempDirPath(path) { return this.#call('set_temp_dir_path', { path: path ?? null }); }
  setIconAsTemplate(asTemplate) { return this.#call('set_icon_as_template', { asTemplate }); }
  setShowMenuOnLeftClick(onLeft) { return this.#call('set_show_menu_on_left_click', { onLeft }); }
}
