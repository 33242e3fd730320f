// The page API as a page without a bundler uses it: imported from the application's own origin,
// with the bridge plugin's generated bindings. The modules are put on `window.arvelApi` for the
// end-to-end tests, which signal readiness through `window.arvelApiReady`.
import * as app from '/arvel/api/app.js';
import * as core from '/arvel/api/core.js';
import * as dpi from '/arvel/api/dpi.js';
import * as event from '/arvel/api/event.js';
import * as image from '/arvel/api/image.js';
import * as menu from '/arvel/api/menu.js';
import * as path from '/arvel/api/path.js';
import * as resources from '/arvel/api/resources.js';
import * as tray from '/arvel/api/tray.js';
import * as webview from '/arvel/api/webview.js';
import * as win from '/arvel/api/window.js';
import * as bridge from '/arvel/bindings/bridge.js';

window.arvelApi = { app, core, dpi, event, image, menu, path, resources, tray, webview, window: win, bridge };
