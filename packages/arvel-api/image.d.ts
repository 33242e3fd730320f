import { Resource } from './core.js';

export interface ImageSize {
  width: number;
  height: number;
}

/** What an image argument accepts: an image, its resource id, a path, encoded bytes or pixels. */
export type ImageSource =
  | Image
  | number
  | string
  | number[]
  | Uint8Array
  | ArrayBuffer
  | { rgba: number[] | Uint8Array; width: number; height: number };

export class Image extends Resource {
  static new(rgba: number[] | Uint8Array, width: number, height: number): Promise<Image>;
  static fromBytes(bytes: number[] | Uint8Array): Promise<Image>;
  static fromPath(path: string): Promise<Image>;
  rgba(): Promise<Uint8Array>;
  size(): Promise<ImageSize>;
  toJSON(): number;
}

export function transformImage(image: ImageSource | null | undefined): unknown;
