// A typed page as an application without a bundler writes it: the page API and the bridge test
// application's generated bindings, imported by the URLs the page loads them from. The type
// check compiles it against the modules' declarations; every call here is a right one.
import { Channel } from '/arvel/api/core.js';
import { LogicalSize, PhysicalPosition } from '/arvel/api/dpi.js';
import { emit, emitTo, listen, once, type Event } from '/arvel/api/event.js';
import { getCurrentWindow, Window } from '/arvel/api/window.js';
import { getCurrentWebview } from '/arvel/api/webview.js';
import { getName, getVersion } from '/arvel/api/app.js';
import { BaseDirectory, join, resolveDirectory } from '/arvel/api/path.js';
import { Image } from '/arvel/api/image.js';
import { CheckMenuItem, Menu, Submenu } from '/arvel/api/menu.js';
import { TrayIcon, type TrayIconEvent } from '/arvel/api/tray.js';
import * as bridge from '/arvel/bindings/bridge.js';

export async function run(): Promise<void> {
  const current: Window = getCurrentWindow();
  await current.setTitle(`${await getName()} ${await getVersion()}`);
  await current.setSize(new LogicalSize(640, 480));
  const position: PhysicalPosition = await current.outerPosition();
  const maximized: boolean = await current.isMaximized();
  const unlisten = await current.onCloseRequested(async (event) => {
    if (maximized) event.preventDefault();
  });
  await unlisten();

  const stop = await listen<{ count: number }>('tick', (event: Event<{ count: number }>) => {
    console.log(event.payload.count + position.x);
  });
  await once('tick', () => {}, { target: 'main' });
  await emit('tick', { count: 1 });
  await emitTo({ kind: 'Window', label: 'main' }, 'tick', { count: 2 });
  await stop();

  await getCurrentWebview().setZoom(1.25);
  const file: string = await join(await resolveDirectory(BaseDirectory.AppData), 'notes.txt');
  const image = await Image.new(new Uint8Array(4), 1, 1);
  const { width } = await image.size();

  const menu = await Menu.new({
    items: [
      await Submenu.new({
        text: 'File',
        items: [
          { text: 'Open', accelerator: 'CmdOrCtrl+O', action: (id: string) => console.log(id) },
          { item: 'Separator' },
          await CheckMenuItem.new({ text: 'Wrap', checked: true }),
        ],
      }),
    ],
  });
  await menu.setAsWindowMenu(current);
  const tray = await TrayIcon.new({
    id: 'main',
    menu,
    icon: image,
    action: (event: TrayIconEvent) => {
      if (event.type === 'Click') console.log(event.button, event.buttonState);
    },
  });
  await tray.setTooltip(file + width);

  // The plugin's own commands, typed from their declarations.
  const echoed: unknown = await bridge.echo({ value: { any: 'json' } });
  const ticks: number = await bridge.tick();
  const channel = new Channel<unknown>((message) => console.log(message));
  const streamed: number = await bridge.stream({ onMessage: channel, count: 3 });
  const bytes: ArrayBuffer = await bridge.echoRaw(new Uint8Array([1, 2]));
  console.log(echoed, ticks, streamed, bytes.byteLength);
}
