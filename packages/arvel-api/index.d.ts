// Every module of the page API under one name each.
export * as core from './core.js';
export * as dpi from './dpi.js';
export * as event from './event.js';
export * as window from './window.js';
export * as webview from './webview.js';
export * as app from './app.js';
export * as path from './path.js';
export * as image from './image.js';
export * as resources from './resources.js';
export * as menu from './menu.js';
export * as tray from './tray.js';
