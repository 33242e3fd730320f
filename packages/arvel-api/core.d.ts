/** Arguments of a command: the payload's members by argument key. */
export type InvokeArgs = Record<string, unknown> | number[] | ArrayBuffer | Uint8Array;

export interface InvokeOptions {
  headers?: Record<string, string> | Headers;
}

/**
 * Sends a command ("plugin:<plugin>|<command>") with its arguments. Resolves with the native
 * answer; rejects with the bridge's error text unchanged.
 */
export function invoke<T = unknown>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T>;

/** Registers a callback with the bridge and returns its id. */
export function transformCallback<T = unknown>(callback?: (response: T) => void, once?: boolean): number;

/** A file path as a URL the page can load through `protocol` (default "asset"). */
export function convertFileSrc(filePath: string, protocol?: string): string;

/** Whether the page runs inside an Arvel web view. */
export function isArvel(): boolean;

/** Messages a command streams to the page, handed over in the order they were sent. */
export class Channel<T = unknown> {
  constructor(onmessage?: (message: T) => void);
  readonly id: number;
  onmessage: (message: T) => void;
  toJSON(): string;
}

/** A native object held by resource id. */
export class Resource {
  constructor(rid: number);
  get rid(): number;
  /** Drops the native object. */
  close(): Promise<void>;
}
