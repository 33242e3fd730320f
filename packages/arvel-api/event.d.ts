export type EventName = string;

export type EventTarget =
  | { kind: 'Any' }
  | { kind: 'AnyLabel'; label: string }
  | { kind: 'App' }
  | { kind: 'Window'; label: string }
  | { kind: 'Webview'; label: string }
  | { kind: 'WebviewWindow'; label: string };

/** What a listener receives. */
export interface Event<T> {
  event: EventName;
  /** The id of the listener that received it. */
  id: number;
  payload: T;
}

export type EventCallback<T> = (event: Event<T>) => void;
export type UnlistenFn = () => Promise<void>;

export interface Options {
  /** Whose emissions to hear; a label means anything with that label. Default: every emission. */
  target?: string | EventTarget;
}

export const ArvelEvent: {
  readonly WINDOW_CREATED: 'arvel://window-created';
  readonly WEBVIEW_CREATED: 'arvel://webview-created';
  readonly WINDOW_RESIZED: 'arvel://resize';
  readonly WINDOW_MOVED: 'arvel://move';
  readonly WINDOW_CLOSE_REQUESTED: 'arvel://close-requested';
  readonly WINDOW_DESTROYED: 'arvel://destroyed';
  readonly WINDOW_FOCUS: 'arvel://focus';
  readonly WINDOW_BLUR: 'arvel://blur';
  readonly WINDOW_SCALE_FACTOR_CHANGED: 'arvel://scale-change';
  readonly WINDOW_THEME_CHANGED: 'arvel://theme-changed';
  readonly DRAG_ENTER: 'arvel://drag-enter';
  readonly DRAG_OVER: 'arvel://drag-over';
  readonly DRAG_DROP: 'arvel://drag-drop';
  readonly DRAG_LEAVE: 'arvel://drag-leave';
};

export function toEventTarget(target?: string | EventTarget | null): EventTarget;
export function listen<T = unknown>(event: EventName, handler: EventCallback<T>, options?: Options): Promise<UnlistenFn>;
export function once<T = unknown>(event: EventName, handler: EventCallback<T>, options?: Options): Promise<UnlistenFn>;
export function emit(event: EventName, payload?: unknown): Promise<void>;
export function emitTo(target: string | EventTarget, event: EventName, payload?: unknown): Promise<void>;
