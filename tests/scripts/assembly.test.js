'use strict';
// The script list of a plain web view, the globals it defines, and template rendering as the
// page sees it.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const vm = require('node:vm');

const { createPage, plain, rendered } = require('./page.js');

test('a plain web view receives bootstrap, invoke, metadata, bundle, then the plugin scripts', () => {
  const { plain: list, scripts } = rendered();
  assert.equal(list.length, 7);
  assert.ok(list.every((entry) => entry.forMainFrameOnly === true));
  assert.equal(list[0].script, scripts.bootstrap);
  assert.equal(list[1].script, scripts.invoke);
  assert.match(list[2].script, /currentWindow: \{ label: "main" \}/);
  assert.match(list[3].script, /__internal_unstable_listeners_function_id__/);
  assert.deepEqual(
    list.slice(4).map((entry) => entry.script),
    [scripts.path, scripts.eventPlugin, scripts.drag],
  );
});

test('the list runs in a page without errors and defines every global with a value only', () => {
  const page = createPage();
  page.runAll(rendered().plain);
  assert.deepEqual(page.logs.error, []);
  assert.deepEqual(page.logs.warn, []);

  const { window } = page;
  const internals = window.__ARVEL_INTERNALS__;
  const globals = [
    [window, 'isArvel'],
    [window, '__ARVEL_INTERNALS__'],
    [window, '__internal_unstable_listeners_function_id__'],
    [window, '__ARVEL_EVENT_PLUGIN_INTERNALS__'],
    [internals, 'postMessage'],
    [internals, 'metadata'],
    [internals, '__ARVEL_PATTERN__'],
    [internals, 'ipc'],
    [internals, 'convertFileSrc'],
    [internals, 'transformCallback'],
    [internals, 'unregisterCallback'],
    [internals, 'runCallback'],
    [internals, 'callbacks'],
    [internals, 'invoke'],
    [internals.plugins, 'path'],
  ];
  for (const [object, name] of globals) {
    const descriptor = Object.getOwnPropertyDescriptor(object, name);
    assert.ok(descriptor, `${name} is defined`);
    assert.equal(descriptor.writable, false, `${name} is not writable`);
    assert.equal(descriptor.enumerable, false, `${name} is not enumerable`);
    assert.equal(descriptor.configurable, false, `${name} is not configurable`);
  }

  assert.equal(window.isArvel, true);
  assert.deepEqual(plain(internals.metadata), {
    currentWindow: { label: 'main' },
    currentWebview: { label: 'main' },
  });
  assert.deepEqual(plain(internals.plugins.path), { sep: '/', delimiter: ':' });
  assert.deepEqual(plain(internals.__ARVEL_PATTERN__), { pattern: 'brownfield' });
  assert.ok(Object.isFrozen(internals.__ARVEL_PATTERN__));
  assert.ok(Object.isFrozen(internals.ipc));
  assert.equal(typeof window.__ARVEL_EVENT_PLUGIN_INTERNALS__.unregisterListener, 'function');
  // The prototype stays open unless the application asks for freezing.
  assert.equal(page.run('Object.isFrozen(Object.prototype)'), false);
});

test('an internals object that exists before the bootstrap script stays in place', () => {
  const page = createPage();
  page.run('window.__ARVEL_INTERNALS__ = { plugins: {}, earlier: 1 };');
  const existing = page.internals();
  page.runAll(rendered().plain);
  assert.equal(page.internals(), existing);
  assert.equal(existing.earlier, 1);
  assert.equal(typeof existing.invoke, 'function');
  assert.deepEqual(page.logs.error, []);
});

test('a member the existing object holds as non-configurable fails only its own definition', () => {
  const page = createPage();
  page.run(
    "window.__ARVEL_INTERNALS__ = { plugins: {} };" +
      "Object.defineProperty(window.__ARVEL_INTERNALS__, 'metadata', { value: 'taken' });",
  );
  page.runAll(rendered().plain);
  assert.equal(page.internals().metadata, 'taken');
  assert.equal(page.logs.error.length, 1);
  assert.match(String(page.logs.error[0][0]), /metadata/);
  assert.equal(typeof page.internals().invoke, 'function');
});

test('labels with quotes and backslashes reach the page unchanged', () => {
  const { quotedMetadata, scripts } = rendered();
  const page = createPage();
  page.run(scripts.bootstrap);
  page.run(quotedMetadata.script);
  assert.deepEqual(plain(page.internals().metadata), {
    currentWindow: { label: quotedMetadata.windowLabel },
    currentWebview: { label: quotedMetadata.webviewLabel },
  });
});

test('rendered values evaluate back to the value they were made from', () => {
  for (const { value, freeze, expression } of rendered().values) {
    assert.match(expression, freeze ? /^JSON\.parse\('.*',\(_,v\)=>Object\.freeze\(v\)\)$/s : /^JSON\.parse\('.*'\)$/s);
    const result = vm.runInNewContext(expression);
    assert.deepEqual(plain(result), value, expression);
    if (JSON.stringify(value).includes("'")) {
      assert.ok(expression.includes("\\'"), `single quote escaped in ${expression}`);
    }
    if (freeze && typeof result === 'object' && result !== null) {
      assert.ok(Object.isFrozen(result));
      for (const member of Object.values(result)) {
        if (typeof member === 'object' && member !== null) assert.ok(Object.isFrozen(member));
      }
    }
  }
});

test('the freeze option of the application freezes Object.prototype', () => {
  const { scripts } = rendered();
  const page = createPage();
  page.runAll([scripts.bootstrap, scripts.invoke, scripts.bundleFrozen]);
  assert.ok(page.run('Object.isFrozen(Object.prototype)'));
  assert.equal(typeof page.internals().invoke, 'function');
  assert.deepEqual(page.logs.error, []);
});

test('every template file is JavaScript as it stands', () => {
  const directory = process.env.ARVEL_SCRIPTS_SOURCE_DIR;
  assert.ok(directory, 'ARVEL_SCRIPTS_SOURCE_DIR names the folder of the .js files');
  const files = fs.readdirSync(directory).filter((name) => name.endsWith('.js'));
  assert.ok(files.length > 0);
  for (const name of files) {
    const text = fs.readFileSync(path.join(directory, name), 'utf8');
    assert.doesNotThrow(() => new vm.Script(text, { filename: name }), name);
  }
});
