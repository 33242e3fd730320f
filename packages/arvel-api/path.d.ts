export enum BaseDirectory {
  Audio = 1, Cache = 2, Config = 3, Data = 4, LocalData = 5, Document = 6, Download = 7, Picture = 8,
  Public = 9, Video = 10, Resource = 11, Temp = 12, AppConfig = 13, AppData = 14, AppLocalData = 15,
  AppCache = 16, AppLog = 17, Desktop = 18, Executable = 19, Font = 20, Home = 21, Runtime = 22,
  Template = 23,
}

/** `path` under the resource directory. */
export function resolveResource(path: string): Promise<string>;
/** The base directory `directory`, with `path` appended when given. */
export function resolveDirectory(directory: BaseDirectory, path?: string): Promise<string>;
export function audioDir(): Promise<string>;
export function cacheDir(): Promise<string>;
export function configDir(): Promise<string>;
export function dataDir(): Promise<string>;
export function localDataDir(): Promise<string>;
export function documentDir(): Promise<string>;
export function downloadDir(): Promise<string>;
export function pictureDir(): Promise<string>;
export function publicDir(): Promise<string>;
export function videoDir(): Promise<string>;
export function resourceDir(): Promise<string>;
export function tempDir(): Promise<string>;
export function appConfigDir(): Promise<string>;
export function appDataDir(): Promise<string>;
export function appLocalDataDir(): Promise<string>;
export function appCacheDir(): Promise<string>;
export function appLogDir(): Promise<string>;
export function desktopDir(): Promise<string>;
export function executableDir(): Promise<string>;
export function fontDir(): Promise<string>;
export function homeDir(): Promise<string>;
export function runtimeDir(): Promise<string>;
export function templateDir(): Promise<string>;
export function sep(): string;
export function delimiter(): string;
export function resolve(...paths: string[]): Promise<string>;
export function normalize(path: string): Promise<string>;
export function join(...paths: string[]): Promise<string>;
export function dirname(path: string): Promise<string>;
export function extname(path: string): Promise<string>;
export function basename(path: string, ext?: string): Promise<string>;
export function isAbsolute(path: string): Promise<boolean>;
