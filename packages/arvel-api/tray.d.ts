import { Resource } from './core.js';
import type { ImageSource } from './image.js';
import type { Menu, Submenu } from './menu.js';

export type MouseButton = 'Left' | 'Right' | 'Middle';
export type MouseButtonState = 'Up' | 'Down';

interface TrayEventBase {
  id: string;
  position: { x: number; y: number };
  rect: { position: { x: number; y: number }; size: { width: number; height: number } };
}
export type TrayIconEvent =
  | (TrayEventBase & { type: 'Click'; button: MouseButton; buttonState: MouseButtonState })
  | (TrayEventBase & { type: 'DoubleClick'; button: MouseButton })
  | (TrayEventBase & { type: 'Enter' })
  | (TrayEventBase & { type: 'Move' })
  | (TrayEventBase & { type: 'Leave' });

export interface TrayIconOptions {
  id?: string;
  menu?: Menu | Submenu;
  icon?: ImageSource;
  tooltip?: string;
  title?: string;
  tempDirPath?: string;
  iconAsTemplate?: boolean;
  menuOnLeftClick?: boolean;
  showMenuOnLeftClick?: boolean;
  /** The tray's pointer events. */
  action?: (event: TrayIconEvent) => void;
}

export class TrayIcon extends Resource {
  constructor(rid: number, id: string);
  readonly id: string;
  static new(options?: TrayIconOptions): Promise<TrayIcon>;
  static getById(id: string): Promise<TrayIcon | null>;
  static removeById(id: string): Promise<void>;
  setIcon(icon: ImageSource | null): Promise<void>;
  setMenu(menu: Menu | Submenu | null): Promise<void>;
  setTooltip(tooltip: string | null): Promise<void>;
  setTitle(title: string | null): Promise<void>;
  setVisible(visible: boolean): Promise<void>;
  setTempDirPath(path: string | null): Promise<void>;
  setIconAsTemplate(asTemplate: boolean): Promise<void>;
  setShowMenuOnLeftClick(onLeft: boolean): Promise<void>;
}
