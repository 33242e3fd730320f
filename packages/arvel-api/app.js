// The application ("plugin:app|...").
import { invoke } from './core.js';
import { Image } from './image.js';

export function getVersion() { return invoke('plugin:app|version'); }
export function getName() { return invoke('plugin:app|name'); }
export function getArvelVersion() { return invoke('plugin:app|arvel_version'); }
export function getIdentifier() { return invoke('plugin:app|identifier'); }
export function getBundleType() { return invoke('plugin:app|bundle_type'); }
export function show() { return invoke('plugin:app|app_show'); }
export function hide() { return invoke('plugin:app|app_hide'); }
export function setTheme(theme) { return invoke('plugin:app|set_app_theme', { theme: theme ?? null }); }
export function setDockVisibility(visible) { return invoke('plugin:app|set_dock_visibility', { visible }); }
export function fetchDataStoreIdentifiers() { return invoke('plugin:app|fetch_data_store_identifiers'); }
export function removeDataStore(uuid) { return invoke('plugin:app|remove_data_store', { uuid }); }

// The window icon the application was built with, or null.
export async function defaultWindowIcon() {
  const rid = await invoke('plugin:app|default_window_icon');
  return rid === null ? null : new Image(rid);
}
