import type { EventCallback, EventName, EventTarget, UnlistenFn } from './event.js';
import type { PhysicalPosition, PhysicalSize, Position, Size } from './dpi.js';
import type { Color, Window, WindowOptions } from './window.js';

export class Webview {
  constructor(label: string, windowLabel: string);
  readonly label: string;
  windowLabel: string;
  readonly window: Window;

  static getByLabel(label: string): Promise<Webview | null>;
  static getCurrent(): Webview;
  static getAll(): Promise<Webview[]>;

  position(): Promise<PhysicalPosition>;
  size(): Promise<PhysicalSize>;
  setPosition(position: Position): Promise<void>;
  setSize(size: Size): Promise<void>;
  setZoom(scaleFactor: number): Promise<void>;
  setAutoResize(autoResize: boolean): Promise<void>;
  setBackgroundColor(color?: Color | null): Promise<void>;
  setFocus(): Promise<void>;
  print(): Promise<void>;
  clearAllBrowsingData(): Promise<void>;
  show(): Promise<void>;
  hide(): Promise<void>;
  close(): Promise<void>;
  reparent(window: Window | string): Promise<void>;

  listen<T = unknown>(event: EventName, handler: EventCallback<T>): Promise<UnlistenFn>;
  once<T = unknown>(event: EventName, handler: EventCallback<T>): Promise<UnlistenFn>;
  emit(event: EventName, payload?: unknown): Promise<void>;
  emitTo(target: string | EventTarget, event: EventName, payload?: unknown): Promise<void>;
}

export function createWebviewWindow(options: WindowOptions & { label: string }): Promise<Webview>;
export function getCurrentWebview(): Webview;
export function getAllWebviews(): Promise<Webview[]>;
