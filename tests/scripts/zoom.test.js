'use strict';
// Zoom hot keys: steps of 0.2 within [0.2, 10], sent to the web view.

const assert = require('node:assert/strict');
const test = require('node:test');

const { createPage, fakeEvent, rendered } = require('./page.js');

const setZoom = 'ipc://localhost/plugin%3Awebview%7Cset_webview_zoom';

function zoomPage() {
  const page = createPage();
  page.runAll(rendered().plain);
  page.run(rendered().scripts.zoom);
  return page;
}

function press(page, key, modifiers = { ctrlKey: true }) {
  page.dispatchWindow('keydown', fakeEvent({ key, metaKey: false, ctrlKey: false, ...modifiers }));
}

function levels(page) {
  return page.requests.map((request) => {
    assert.equal(request.url, setZoom);
    return JSON.parse(request.init.body).value;
  });
}

test('eight steps out clamp at 0.2 and Control 0 resets to 1', () => {
  const page = zoomPage();
  for (let i = 0; i < 8; i += 1) press(page, '-');
  const sent = levels(page);
  assert.equal(sent.length, 8);
  assert.ok(sent.every((level) => level >= 0.2), String(sent));
  assert.equal(sent.at(-1), 0.2);
  press(page, '0');
  assert.equal(levels(page).at(-1), 1);
});

test('"=" and "+" step in, up to 10; other keys and plain keys are ignored', () => {
  const page = zoomPage();
  press(page, '=');
  press(page, '+');
  assert.deepEqual(levels(page), [1.2, 1.4]);
  press(page, 'a');
  // The command key here is Control, whatever the OS name the page is told.
  press(page, '-', { metaKey: true });
  press(page, '-', {});
  assert.equal(page.requests.length, 2);
  for (let i = 0; i < 60; i += 1) press(page, '+');
  assert.equal(levels(page).at(-1), 10);
});

test('the wheel with Control zooms and cancels scrolling', () => {
  const page = zoomPage();
  const [{ options }] = page.windowListeners.mousewheel;
  assert.equal(options.passive, false);

  const zoomIn = fakeEvent({ ctrlKey: true, deltaY: -3 });
  page.dispatchWindow('mousewheel', zoomIn);
  const zoomOut = fakeEvent({ ctrlKey: true, deltaY: 3 });
  page.dispatchWindow('mousewheel', zoomOut);
  const scroll = fakeEvent({ ctrlKey: false, deltaY: -3 });
  page.dispatchWindow('mousewheel', scroll);

  assert.equal(zoomIn.defaultPrevented, true);
  assert.equal(zoomOut.defaultPrevented, true);
  assert.equal(scroll.defaultPrevented, false);
  assert.deepEqual(levels(page), [1.2, 1]);
});

test('the zoom state is no page global', () => {
  const page = zoomPage();
  for (const name of ['zoomLevel', 'commandKey', 'minZoom', 'maxZoom', 'zoomStep', 'applyZoom']) {
    assert.equal(page.run(`typeof ${name}`), 'undefined', name);
  }
  // A page script may declare the same names.
  page.run('let zoomLevel = 5; const osName = "page";');
});
