// The benchmark page, the same on both sides: in the framework's web view it calls the bench
// plugin through the command bridge; in the floor program it calls the floor's "floorcmd" scheme
// with bare fetch requests and hears the floor's scripts. Each case times its runs and reports
// "RESULT <name> <value>" lines, which the program prints before it ends.
(function () {
  'use strict';

  const arvel = window.__ARVEL_INTERNALS__;
  const now = () => performance.now();

  // ---- The two sides, behind one set of calls ----

  function framework() {
    const invoke = (cmd, args) => arvel.invoke(cmd, args);
    return {
      role: arvel.metadata.currentWebview.label === 'main' ? 'main' : 'listener',
      config: () => invoke('plugin:bench|config'),
      call: () => invoke('plugin:bench|noop'),
      raw: (size) => invoke('plugin:bench|raw', { size }),
      json: (size) => invoke('plugin:bench|json', { size }),
      stream: (count, size, onMessage) => {
        const id = arvel.transformCallback(onMessage);
        return invoke('plugin:bench|stream', { onMessage: `__CHANNEL__:${id}`, count, size });
      },
      listen: (event, handler) =>
        invoke('plugin:event|listen', {
          event,
          target: { kind: 'Any' },
          handler: arvel.transformCallback(handler),
        }),
      emit: (event, payload) => invoke('plugin:event|emit', { event, payload }),
      mark: (name) => invoke('plugin:bench|mark', { name }),
      wait: (name, count) => invoke('plugin:bench|wait', { name, count }),
      openViews: (count) =>
        Promise.all(
          Array.from({ length: count }, (_, i) =>
            invoke('plugin:webview|create_webview_window', {
              options: { label: `v${i + 1}`, url: 'index.html', width: 400, height: 300 },
            }),
          ),
        ),
      report: (text) => invoke('plugin:bench|report', { text }),
    };
  }

  function floor() {
    const post = (name, query = '', body = '{}') =>
      fetch(`floorcmd://localhost/${name}${query}`, { method: 'POST', body });
    const json = (response) => response.json();
    // BENCH_FLOOR_CALL=headers: calls carry the bridge's headers and body.
    const callHeaders = new URLSearchParams(location.search).get('call') === 'headers';
    const listeners = new Map();
    window.__floorDispatch = (eventData) => {
      for (const [id, handler] of listeners.get(eventData.event) || []) {
        eventData.id = id;
        handler(eventData);
      }
    };
    let nextListener = 1;
    return {
      role: new URLSearchParams(location.search).get('role') || 'main',
      config: () => post('config').then(json),
      call: callHeaders
        ? () =>
            fetch('floorcmd://localhost/noop', {
              method: 'POST',
              body: '{}',
              headers: {
                'Content-Type': 'application/json',
                'Arvel-Callback': '1',
                'Arvel-Error': '2',
                'Arvel-Invoke-Key': 'k'.repeat(20),
              },
            }).then((r) => (r.headers.get('Arvel-Response') === 'ok' ? r.json() : Promise.reject(r.status)))
        : () => post('noop').then(json),
      raw: (size) => post('raw', `?size=${size}`).then((r) => r.arrayBuffer()),
      json: (size) => post('json', `?size=${size}`).then(json),
      stream: (count, size, onMessage) => {
        window.__floorChannel = onMessage;
        return post('stream', `?count=${count}&size=${size}`).then(json);
      },
      listen: (event, handler) => {
        if (!listeners.has(event)) listeners.set(event, []);
        listeners.get(event).push([nextListener, handler]);
        return Promise.resolve(nextListener++);
      },
      emit: (event, payload) => post('emit', '', JSON.stringify({ event, payload })).then(json),
      mark: (name) => post('mark', `?name=${name}`).then(json),
      wait: (name, count) => post('wait', `?name=${name}&count=${count}`).then(json),
      openViews: (count) => post('open_views', `?count=${count}`).then(json),
      report: (text) => post('report', '', text),
    };
  }

  const side = arvel ? framework() : floor();

  // ---- Cases ----

  const lines = [];
  function result(name, value) {
    lines.push(`RESULT ${name} ${Number(value).toFixed(2)}`);
  }

  async function roundtrip() {
    const count = 10000;
    for (let i = 0; i < 200; i += 1) await side.call();
    // The page clock ticks in whole milliseconds, so latency is taken per block of calls: the
    // percentiles are of the mean call time within each block of 20.
    const block = 20;
    const times = new Float64Array(count / block);
    const start = now();
    for (let b = 0; b < times.length; b += 1) {
      const t = now();
      for (let i = 0; i < block; i += 1) await side.call();
      times[b] = (now() - t) / block;
    }
    const total = now() - start;
    times.sort();
    result('rt_seq_calls_per_s', (count / total) * 1000);
    result('rt_seq_p50_us', times[Math.floor(times.length * 0.5)] * 1000);
    result('rt_seq_p99_us', times[Math.floor(times.length * 0.99)] * 1000);

    const flightStart = now();
    await Promise.all(Array.from({ length: count }, () => side.call()));
    const flight = now() - flightStart;
    result('rt_flight_total_ms', flight);
    result('rt_flight_calls_per_s', (count / flight) * 1000);
  }

  const sizes = [
    ['1KiB', 1024, 2000],
    ['64KiB', 64 * 1024, 300],
    ['1MiB', 1024 * 1024, 40],
    ['16MiB', 16 * 1024 * 1024, 6],
  ];

  async function payload() {
    const kinds = [
      ['raw', (size) => side.raw(size), (answer) => answer.byteLength],
      ['json', (size) => side.json(size), (answer) => answer.length + 2],
    ];
    for (const [kind, fetchOne, lengthOf] of kinds) {
      for (const [label, size, reps] of sizes) {
        const first = await fetchOne(size);
        if (lengthOf(first) !== size) throw new Error(`${kind} ${label}: got ${lengthOf(first)} bytes`);
        const start = now();
        for (let i = 0; i < reps; i += 1) await fetchOne(size);
        const seconds = (now() - start) / 1000;
        result(`payload_${kind}_${label}_MBps`, (size * reps) / seconds / 1e6);
      }
    }
  }

  // `count` channel messages of `size` bytes (small JSON objects for 0); resolves with the
  // seconds from the call to the last message.
  function streamOnce(count, size) {
    return new Promise((resolve, reject) => {
      let arrived = 0;
      let total = null;
      let bytes = 0;
      const start = now();
      const settle = () => {
        if (total !== null && arrived === total) {
          if (size > 0 && bytes !== count * size) reject(new Error(`channel: ${bytes} bytes`));
          else resolve((now() - start) / 1000);
        }
      };
      side
        .stream(count, size, (message) => {
          if (message.end) {
            total = message.index;
          } else {
            arrived += 1;
            if (size > 0) bytes += message.message.byteLength;
          }
          settle();
        })
        .catch(reject);
    });
  }

  async function channel() {
    await streamOnce(100, 0);
    const small = await streamOnce(10000, 0);
    result('channel_small_msgs_per_s', 10000 / small);
    await streamOnce(2, 1024 * 1024);
    const large = await streamOnce(100, 1024 * 1024);
    result('channel_1MiB_msgs_per_s', 100 / large);
    result('channel_1MiB_MBps', (100 * 1024 * 1024) / large / 1e6);
    await streamOnce(1, 16 * 1024 * 1024);
    const huge = await streamOnce(8, 16 * 1024 * 1024);
    result('channel_16MiB_MBps', (8 * 16 * 1024 * 1024) / huge / 1e6);
  }

  const listenersPerView = 100;
  const views = 4;

  // Adds this page's listeners; each page marks "ack" once all of its listeners heard an event.
  async function addListeners() {
    let heard = 0;
    for (let i = 0; i < listenersPerView; i += 1) {
      await side.listen('bench-event', () => {
        heard += 1;
        if (heard % listenersPerView === 0) side.mark('ack');
      });
    }
  }

  async function events() {
    await side.openViews(views - 1);
    await addListeners();
    await side.wait('ready', views - 1);
    const rounds = 100;
    // One round to warm up.
    await side.emit('bench-event', { round: -1 });
    await side.wait('ack', views);
    const start = now();
    for (let r = 0; r < rounds; r += 1) await side.emit('bench-event', { round: r });
    await side.wait('ack', views * (rounds + 1));
    const seconds = (now() - start) / 1000;
    result('events_deliveries_per_s', (rounds * views * listenersPerView) / seconds);
  }

  async function main() {
    if (side.role === 'listener') {
      await addListeners();
      await side.mark('ready');
      return;
    }
    const { case: name } = await side.config();
    const cases = { roundtrip, payload, channel, events };
    try {
      if (!cases[name]) throw new Error(`unknown case ${name}`);
      await cases[name]();
    } catch (error) {
      lines.push(`ERROR ${name}: ${error && error.message ? error.message : error}`);
    }
    document.getElementById('log').textContent = lines.join('\n');
    await side.report(`${lines.join('\n')}\n`);
  }

  main();
})();
