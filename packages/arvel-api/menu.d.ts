import { Resource } from './core.js';
import type { Position } from './dpi.js';
import type { ImageSource } from './image.js';
import type { Window } from './window.js';

export type MenuItemKind = 'Menu' | 'MenuItem' | 'Predefined' | 'Submenu' | 'Check' | 'Icon';

export type NativeIcon =
  | 'Add' | 'Advanced' | 'Bluetooth' | 'Bookmarks' | 'Caution' | 'ColorPanel' | 'ColumnView'
  | 'Computer' | 'EnterFullScreen' | 'Everyone' | 'ExitFullScreen' | 'FlowView' | 'Folder'
  | 'FolderBurnable' | 'FolderSmart' | 'FollowLinkFreestanding' | 'FontPanel' | 'GoLeft' | 'GoRight'
  | 'Home' | 'IChatTheater' | 'IconView' | 'Info' | 'InvalidDataFreestanding' | 'LeftFacingTriangle'
  | 'ListView' | 'LockLocked' | 'LockUnlocked' | 'MenuMixedState' | 'MenuOnState' | 'MobileMe'
  | 'MultipleDocuments' | 'Network' | 'Path' | 'PreferencesGeneral' | 'QuickLook'
  | 'RefreshFreestanding' | 'Refresh' | 'Remove' | 'RevealFreestanding' | 'RightFacingTriangle'
  | 'Share' | 'Slideshow' | 'SmartBadge' | 'StatusAvailable' | 'StatusNone'
  | 'StatusPartiallyAvailable' | 'StatusUnavailable' | 'StopProgressFreestanding' | 'StopProgress'
  | 'TrashEmpty' | 'TrashFull' | 'User' | 'UserAccounts' | 'UserGroup' | 'UserGuest';

export interface AboutMetadata {
  name?: string;
  version?: string;
  shortVersion?: string;
  authors?: string[];
  comments?: string;
  copyright?: string;
  license?: string;
  website?: string;
  websiteLabel?: string;
  credits?: string;
  icon?: ImageSource;
}

export type PredefinedAction =
  | 'Separator' | 'Copy' | 'Cut' | 'Paste' | 'SelectAll' | 'Undo' | 'Redo' | 'Minimize'
  | 'Maximize' | 'Fullscreen' | 'Hide' | 'HideOthers' | 'ShowAll' | 'CloseWindow' | 'Quit'
  | 'Services' | { About: AboutMetadata | null };

export interface MenuItemOptions {
  id?: string;
  text: string;
  enabled?: boolean;
  accelerator?: string;
  /** Called with the item's id each time it is activated. */
  action?: (id: string) => void;
}
export interface CheckMenuItemOptions extends MenuItemOptions {
  checked?: boolean;
}
export interface IconMenuItemOptions extends MenuItemOptions {
  icon?: NativeIcon | ImageSource;
}
export interface PredefinedMenuItemOptions {
  item: PredefinedAction;
  text?: string;
}
export interface SubmenuOptions {
  id?: string;
  text: string;
  enabled?: boolean;
  items?: MenuItemLike[];
  icon?: NativeIcon | ImageSource;
}
export interface MenuOptions {
  id?: string;
  items?: MenuItemLike[];
}

/** An object already made, or the options of one to make. */
export type MenuItemLike =
  | MenuItemBase
  | MenuItemOptions
  | CheckMenuItemOptions
  | IconMenuItemOptions
  | PredefinedMenuItemOptions
  | SubmenuOptions;

export type MenuChild = MenuItem | CheckMenuItem | IconMenuItem | PredefinedMenuItem | Submenu;

export class MenuItemBase extends Resource {
  constructor(rid: number, id: string, kind: MenuItemKind);
  get id(): string;
  get kind(): MenuItemKind;
  toJSON(): [number, MenuItemKind];
}

declare class TextItem extends MenuItemBase {
  text(): Promise<string>;
  setText(text: string): Promise<void>;
  isEnabled(): Promise<boolean>;
  setEnabled(enabled: boolean): Promise<void>;
  setAccelerator(accelerator: string | null): Promise<void>;
}

interface Container {
  append(items: MenuItemLike | MenuItemLike[]): Promise<void>;
  prepend(items: MenuItemLike | MenuItemLike[]): Promise<void>;
  insert(items: MenuItemLike | MenuItemLike[], position: number): Promise<void>;
  remove(item: MenuItemBase): Promise<void>;
  removeAt(position: number): Promise<MenuChild | null>;
  items(): Promise<MenuChild[]>;
  get(id: string): Promise<MenuChild | null>;
  popup(at?: Position | null, window?: Window | string): Promise<void>;
}

export class MenuItem extends TextItem {
  constructor(rid: number, id: string);
  static new(options: MenuItemOptions): Promise<MenuItem>;
}
export class CheckMenuItem extends TextItem {
  constructor(rid: number, id: string);
  static new(options: CheckMenuItemOptions): Promise<CheckMenuItem>;
  isChecked(): Promise<boolean>;
  setChecked(checked: boolean): Promise<void>;
}
export class IconMenuItem extends TextItem {
  constructor(rid: number, id: string);
  static new(options: IconMenuItemOptions): Promise<IconMenuItem>;
}
export class PredefinedMenuItem extends MenuItemBase {
  constructor(rid: number, id: string);
  static new(options: PredefinedMenuItemOptions): Promise<PredefinedMenuItem>;
  text(): Promise<string>;
  setText(text: string): Promise<void>;
}
export interface Submenu extends Container {}
export class Submenu extends TextItem {
  constructor(rid: number, id: string);
  static new(options: SubmenuOptions): Promise<Submenu>;
  setAsWindowsMenuForNSApp(): Promise<void>;
  setAsHelpMenuForNSApp(): Promise<void>;
}
export interface Menu extends Container {}
export class Menu extends MenuItemBase {
  constructor(rid: number, id: string);
  static new(options?: MenuOptions): Promise<Menu>;
  static default(): Promise<Menu>;
  setAsAppMenu(): Promise<Menu | null>;
  setAsWindowMenu(window?: Window | string): Promise<Menu | null>;
}
