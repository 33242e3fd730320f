export { Resource } from './core.js';
/** Drops the object `rid` names from the page's resource table. */
export function close(rid: number): Promise<void>;
