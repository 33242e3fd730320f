'use strict';
// Drag regions: which presses move or maximize the window.

const assert = require('node:assert/strict');
const test = require('node:test');

const { createPage, fakeElement, fakeEvent, rendered } = require('./page.js');

const startDragging = 'ipc://localhost/plugin%3Awindow%7Cstart_dragging';
const toggleMaximize = 'ipc://localhost/plugin%3Awindow%7Cinternal_toggle_maximize';

function dragPage() {
  const page = createPage();
  page.runAll(rendered().plain);
  return page;
}

const region = fakeElement({ 'data-arvel-drag-region': '' });

test('a single left press on a drag region starts dragging', () => {
  const cases = [
    { name: 'empty attribute', target: region, button: 0, drags: true },
    { name: 'attribute "true"', target: fakeElement({ 'data-arvel-drag-region': 'true' }), button: 0, drags: true },
    { name: 'attribute "false"', target: fakeElement({ 'data-arvel-drag-region': 'false' }), button: 0, drags: false },
    { name: 'child without the attribute', target: fakeElement({ class: 'inside-region' }), button: 0, drags: false },
    { name: 'right button', target: region, button: 2, drags: false },
    { name: 'middle button', target: region, button: 1, drags: false },
    { name: 'the document itself', target: {}, button: 0, drags: false },
  ];
  for (const { name, target, button, drags } of cases) {
    const page = dragPage();
    const event = fakeEvent({ target, button, detail: 1, clientX: 5, clientY: 5 });
    page.dispatchDocument('mousedown', event);
    assert.deepEqual(
      page.requests.map((request) => request.url),
      drags ? [startDragging] : [],
      name,
    );
    assert.equal(event.defaultPrevented, drags, name);
    assert.equal(event.propagationStopped, drags, name);
  }
});

test('a triple press does nothing', () => {
  const page = dragPage();
  page.dispatchDocument('mousedown', fakeEvent({ target: region, button: 0, detail: 3 }));
  page.dispatchDocument('mouseup', fakeEvent({ target: region, button: 0, detail: 3 }));
  assert.equal(page.requests.length, 0);
});

test('a double click maximizes on release only when the pointer did not move', () => {
  const cases = [
    { name: 'still', up: [40, 12], maximizes: true },
    { name: 'moved across', up: [41, 12], maximizes: false },
    { name: 'moved down', up: [40, 13], maximizes: false },
  ];
  for (const { name, up, maximizes } of cases) {
    const page = dragPage();
    page.dispatchDocument('mousedown', fakeEvent({ target: region, button: 0, detail: 1, clientX: 40, clientY: 12 }));
    page.dispatchDocument('mouseup', fakeEvent({ target: region, button: 0, detail: 1, clientX: 40, clientY: 12 }));
    const secondPress = fakeEvent({ target: region, button: 0, detail: 2, clientX: 40, clientY: 12 });
    page.dispatchDocument('mousedown', secondPress);
    // The second press only remembers where it happened.
    assert.equal(secondPress.defaultPrevented, false, name);
    assert.deepEqual(page.requests.map((r) => r.url), [startDragging], name);

    page.dispatchDocument('mouseup', fakeEvent({ target: region, button: 0, detail: 2, clientX: up[0], clientY: up[1] }));
    assert.deepEqual(
      page.requests.map((r) => r.url),
      maximizes ? [startDragging, toggleMaximize] : [startDragging],
      name,
    );
  }
});

test('a release without a double press or off the region does not maximize', () => {
  const page = dragPage();
  page.dispatchDocument('mouseup', fakeEvent({ target: region, button: 0, detail: 2, clientX: 0, clientY: 0 }));
  page.dispatchDocument('mousedown', fakeEvent({ target: region, button: 0, detail: 2, clientX: 3, clientY: 3 }));
  page.dispatchDocument('mouseup', fakeEvent({ target: fakeElement(), button: 0, detail: 2, clientX: 3, clientY: 3 }));
  assert.equal(page.requests.length, 0);
});
