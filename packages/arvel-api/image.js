// Images held by resource id ("plugin:image|...").
import { invoke, Resource } from './core.js';

export class Image extends Resource {
  // An image from RGBA pixels, four bytes a pixel, row by row.
  static async new(rgba, width, height) {
    const rid = await invoke('plugin:image|new', { rgba: Array.from(rgba), width, height });
    return new Image(rid);
  }

  static async fromBytes(bytes) {
    return new Image(await invoke('plugin:image|from_bytes', { bytes: Array.from(bytes) }));
  }

  static async fromPath(path) {
    return new Image(await invoke('plugin:image|from_path', { path }));
  }

  async rgba() {
    return new Uint8Array(await invoke('plugin:image|rgba', { rid: this.rid }));
  }

  size() {
    return invoke('plugin:image|size', { rid: this.rid });
  }

  // An image argument of another command names the image by resource id.
  toJSON() {
    return this.rid;
  }
}

// The form an image argument takes: an `Image`, a resource id, a path, encoded bytes, or pixels.
export function transformImage(image) {
  if (image === null || image === undefined) return null;
  if (image instanceof Image) return image.rid;
  if (image instanceof ArrayBuffer) return Array.from(new Uint8Array(image));
  if (ArrayBuffer.isView(image)) return Array.from(image);
  return image;
}
