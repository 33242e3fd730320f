import type { EventCallback, EventName, EventTarget, UnlistenFn } from './event.js';
import type { PhysicalPosition, PhysicalSize, Position, Size } from './dpi.js';
import type { Image, ImageSource } from './image.js';

export type Theme = 'light' | 'dark';
export type TitleBarStyle = 'Visible' | 'Transparent' | 'Overlay';
export type CursorIcon =
  | 'default' | 'crosshair' | 'hand' | 'arrow' | 'move' | 'text' | 'wait' | 'help' | 'progress'
  | 'notAllowed' | 'contextMenu' | 'cell' | 'verticalText' | 'alias' | 'copy' | 'noDrop' | 'grab'
  | 'grabbing' | 'allScroll' | 'zoomIn' | 'zoomOut' | 'eResize' | 'nResize' | 'neResize'
  | 'nwResize' | 'sResize' | 'seResize' | 'swResize' | 'wResize' | 'ewResize' | 'nsResize'
  | 'neswResize' | 'nwseResize' | 'colResize' | 'rowResize';
export type ResizeDirection =
  | 'East' | 'North' | 'NorthEast' | 'NorthWest' | 'South' | 'SouthEast' | 'SouthWest' | 'West';
export type UserAttentionType = 'Critical' | 'Informational';
export const UserAttentionType: { readonly Critical: 'Critical'; readonly Informational: 'Informational' };

export interface ProgressBarState {
  status?: 'none' | 'normal' | 'indeterminate' | 'paused' | 'error';
  progress?: number;
}

/** A colour: "#rrggbb", "#rrggbbaa", [r, g, b], [r, g, b, a] or { red, green, blue, alpha }. */
export type Color =
  | string
  | [number, number, number]
  | [number, number, number, number]
  | { red: number; green: number; blue: number; alpha: number };

export interface SizeConstraints {
  minWidth?: number | null;
  minHeight?: number | null;
  maxWidth?: number | null;
  maxHeight?: number | null;
}

export interface Monitor {
  name: string | null;
  size: PhysicalSize;
  position: PhysicalPosition;
  workArea: { position: { x: number; y: number }; size: { width: number; height: number } };
  scaleFactor: number;
}

/** A window configuration, as the configuration file's window entries. */
export interface WindowOptions {
  label?: string;
  title?: string;
  url?: string;
  width?: number;
  height?: number;
  x?: number;
  y?: number;
  center?: boolean;
  resizable?: boolean;
  fullscreen?: boolean;
  focus?: boolean;
  visible?: boolean;
  decorations?: boolean;
  alwaysOnTop?: boolean;
  [key: string]: unknown;
}

export interface CloseRequestedEvent {
  event: EventName;
  id: number;
  payload: null;
  preventDefault(): void;
  isPreventDefault(): boolean;
}

export class Window {
  constructor(label: string);
  readonly label: string;

  static getByLabel(label: string): Promise<Window | null>;
  static getCurrent(): Window;
  static getAll(): Promise<Window[]>;
  static create(options: WindowOptions & { label: string }): Promise<Window>;

  scaleFactor(): Promise<number>;
  innerPosition(): Promise<PhysicalPosition>;
  outerPosition(): Promise<PhysicalPosition>;
  innerSize(): Promise<PhysicalSize>;
  outerSize(): Promise<PhysicalSize>;
  isFullscreen(): Promise<boolean>;
  isMinimized(): Promise<boolean>;
  isMaximized(): Promise<boolean>;
  isFocused(): Promise<boolean>;
  isDecorated(): Promise<boolean>;
  isResizable(): Promise<boolean>;
  isMaximizable(): Promise<boolean>;
  isMinimizable(): Promise<boolean>;
  isClosable(): Promise<boolean>;
  isVisible(): Promise<boolean>;
  isEnabled(): Promise<boolean>;
  isAlwaysOnTop(): Promise<boolean>;
  title(): Promise<string>;
  theme(): Promise<Theme | null>;
  currentMonitor(): Promise<Monitor | null>;
  primaryMonitor(): Promise<Monitor | null>;
  availableMonitors(): Promise<Monitor[]>;
  monitorFromPoint(x: number, y: number): Promise<Monitor | null>;
  cursorPosition(): Promise<PhysicalPosition>;

  center(): Promise<void>;
  setFocus(): Promise<void>;
  startDragging(): Promise<void>;
  close(): Promise<void>;
  destroy(): Promise<void>;
  toggleMaximize(): Promise<void>;
  maximize(): Promise<void>;
  unmaximize(): Promise<void>;
  minimize(): Promise<void>;
  unminimize(): Promise<void>;
  show(): Promise<void>;
  hide(): Promise<void>;

  setTitle(title: string): Promise<void>;
  setResizable(resizable: boolean): Promise<void>;
  setMaximizable(maximizable: boolean): Promise<void>;
  setMinimizable(minimizable: boolean): Promise<void>;
  setClosable(closable: boolean): Promise<void>;
  setDecorations(decorations: boolean): Promise<void>;
  setShadow(shadow: boolean): Promise<void>;
  setAlwaysOnBottom(alwaysOnBottom: boolean): Promise<void>;
  setAlwaysOnTop(alwaysOnTop: boolean): Promise<void>;
  setVisibleOnAllWorkspaces(visible: boolean): Promise<void>;
  setContentProtected(protect: boolean): Promise<void>;
  setFullscreen(fullscreen: boolean): Promise<void>;
  setSimpleFullscreen(fullscreen: boolean): Promise<void>;
  setFocusable(focusable: boolean): Promise<void>;
  setEnabled(enabled: boolean): Promise<void>;
  setSkipTaskbar(skip: boolean): Promise<void>;
  setCursorGrab(grab: boolean): Promise<void>;
  setCursorVisible(visible: boolean): Promise<void>;
  setIgnoreCursorEvents(ignore: boolean): Promise<void>;
  setSize(size: Size): Promise<void>;
  setMinSize(size: Size | null | undefined): Promise<void>;
  setMaxSize(size: Size | null | undefined): Promise<void>;
  setSizeConstraints(constraints: SizeConstraints): Promise<void>;
  setPosition(position: Position): Promise<void>;
  setCursorPosition(position: Position): Promise<void>;
  setCursorIcon(icon: CursorIcon): Promise<void>;
  setTheme(theme?: Theme | null): Promise<void>;
  setTitleBarStyle(style: TitleBarStyle): Promise<void>;
  requestUserAttention(type: UserAttentionType | null): Promise<void>;
  startResizeDragging(direction: ResizeDirection): Promise<void>;
  setBadgeCount(count?: number | null): Promise<void>;
  setBadgeLabel(label?: string | null): Promise<void>;
  setProgressBar(state: ProgressBarState): Promise<void>;
  setBackgroundColor(color?: Color | null): Promise<void>;
  setIcon(icon: ImageSource | Image): Promise<void>;
  setEffects(effects?: { effects: string[]; state?: string; radius?: number; color?: Color } | null): Promise<void>;

  listen<T = unknown>(event: EventName, handler: EventCallback<T>): Promise<UnlistenFn>;
  once<T = unknown>(event: EventName, handler: EventCallback<T>): Promise<UnlistenFn>;
  emit(event: EventName, payload?: unknown): Promise<void>;
  emitTo(target: string | EventTarget, event: EventName, payload?: unknown): Promise<void>;
  onResized(handler: EventCallback<PhysicalSize>): Promise<UnlistenFn>;
  onMoved(handler: EventCallback<PhysicalPosition>): Promise<UnlistenFn>;
  onCloseRequested(handler: (event: CloseRequestedEvent) => void | Promise<void>): Promise<UnlistenFn>;
  onFocusChanged(handler: EventCallback<boolean>): Promise<UnlistenFn>;
  onScaleChanged(handler: EventCallback<{ scaleFactor: number; size: { width: number; height: number } }>): Promise<UnlistenFn>;
  onThemeChanged(handler: EventCallback<Theme>): Promise<UnlistenFn>;
}

export function getCurrentWindow(): Window;
export function getAllWindows(): Promise<Window[]>;
