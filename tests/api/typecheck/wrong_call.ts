// Deliberately wrong calls of the generated bindings: the type check must refuse each one, at
// the line marked with the name of the error it must report.
import { Channel } from '/arvel/api/core.js';
import * as bridge from '/arvel/bindings/bridge.js';

export async function run(): Promise<void> {
  const channel = new Channel();
  await bridge.stream({ onMesage: channel, count: 3 }); // wrong-name
  await bridge.stream({ onMessage: channel, count: 'three' }); // wrong-type
}
