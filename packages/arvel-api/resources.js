// Native objects held by resource id ("plugin:resources|close").
export { Resource } from './core.js';
import { invoke } from './core.js';

// Drops the object `rid` names from the page's resource table.
export function close(rid) {
  return invoke('plugin:resources|close', { rid });
}
