// The same page API as a bundler resolves it: the package's subpath exports.
import { invoke } from '@arvel/api/core';
import { getCurrentWindow } from '@arvel/api/window';
import { listen } from '@arvel/api/event';
import * as api from '@arvel/api';

export async function run(): Promise<void> {
  const title: string = await getCurrentWindow().title();
  const unlisten = await listen('ready', () => {});
  await unlisten();
  await api.window.getCurrentWindow().setTitle(title);
  await invoke<null>('plugin:window|set_title', { value: title });
}
