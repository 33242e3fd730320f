// Base directories and path operations ("plugin:path|...").
import { invoke } from './core.js';

export const BaseDirectory = Object.freeze({
  Audio: 1, Cache: 2, Config: 3, Data: 4, LocalData: 5, Document: 6, Download: 7, Picture: 8,
  Public: 9, Video: 10, Resource: 11, Temp: 12, AppConfig: 13, AppData: 14, AppLocalData: 15,
  AppCache: 16, AppLog: 17, Desktop: 18, Executable: 19, Font: 20, Home: 21, Runtime: 22,
  Template: 23,
});

function dir(directory) {
  return invoke('plugin:path|resolve_directory', { directory });
}

// `path` under the resource directory.
export function resolveResource(path) {
  return invoke('plugin:path|resolve_directory', { directory: BaseDirectory.Resource, path });
}

export function resolveDirectory(directory, path) {
  return invoke('plugin:path|resolve_directory', { directory, path });
}

export const audioDir = () => dir(BaseDirectory.Audio);
export const cacheDir = () => dir(BaseDirectory.Cache);
export const configDir = () => dir(BaseDirectory.Config);
export const dataDir = () => dir(BaseDirectory.Data);
export const localDataDir = () => dir(BaseDirectory.LocalData);
export const documentDir = () => dir(BaseDirectory.Document);
export const downloadDir = () => dir(BaseDirectory.Download);
export const pictureDir = () => dir(BaseDirectory.Picture);
export const publicDir = () => dir(BaseDirectory.Public);
export const videoDir = () => dir(BaseDirectory.Video);
export const resourceDir = () => dir(BaseDirectory.Resource);
export const tempDir = () => dir(BaseDirectory.Temp);
export const appConfigDir = () => dir(BaseDirectory.AppConfig);
export const appDataDir = () => dir(BaseDirectory.AppData);
export const appLocalDataDir = () => dir(BaseDirectory.AppLocalData);
export const appCacheDir = () => dir(BaseDirectory.AppCache);
export const appLogDir = () => dir(BaseDirectory.AppLog);
export const desktopDir = () => dir(BaseDirectory.Desktop);
export const executableDir = () => dir(BaseDirectory.Executable);
export const fontDir = () => dir(BaseDirectory.Font);
export const homeDir = () => dir(BaseDirectory.Home);
export const runtimeDir = () => dir(BaseDirectory.Runtime);
export const templateDir = () => dir(BaseDirectory.Template);

// The separator and delimiter the path plugin's page script puts in place.
export function sep() {
  return globalThis.__ARVEL_INTERNALS__.plugins.path.sep;
}
export function delimiter() {
  return globalThis.__ARVEL_INTERNALS__.plugins.path.delimiter;
}

export function resolve(...paths) { return invoke('plugin:path|resolve', { paths }); }
export function normalize(path) { return invoke('plugin:path|normalize', { path }); }
export function join(...paths) { return invoke('plugin:path|join', { paths }); }
export function dirname(path) { return invoke('plugin:path|dirname', { path }); }
export function extname(path) { return invoke('plugin:path|extname', { path }); }
export function basename(path, ext) { return invoke('plugin:path|basename', { path, ext }); }
export function isAbsolute(path) { return invoke('plugin:path|is_absolute', { path }); }
