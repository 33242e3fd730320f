import type { Image } from './image.js';
import type { Theme } from './window.js';

export type BundleType = 'deb' | 'rpm' | 'appimage' | 'msi' | 'nsis' | 'app' | 'dmg' | null;
/** A data store's identifier: 16 bytes. */
export type DataStoreIdentifier = number[];

export function getVersion(): Promise<string>;
export function getName(): Promise<string>;
export function getArvelVersion(): Promise<string>;
export function getIdentifier(): Promise<string>;
export function getBundleType(): Promise<string>;
export function show(): Promise<void>;
export function hide(): Promise<void>;
export function setTheme(theme?: Theme | null): Promise<void>;
export function setDockVisibility(visible: boolean): Promise<void>;
export function fetchDataStoreIdentifiers(): Promise<DataStoreIdentifier[]>;
export function removeDataStore(uuid: DataStoreIdentifier): Promise<void>;
export function defaultWindowIcon(): Promise<Image | null>;
