// Prepares a command payload for sending: binary data goes as raw bytes, anything else as JSON
// text in which maps, byte arrays and objects with their own IPC form are made serializable.
function processIpcMessage(message) {
  if (message instanceof ArrayBuffer || ArrayBuffer.isView(message)) {
    return { contentType: 'application/octet-stream', data: message };
  }
  if (Array.isArray(message)) {
    // A request body made from a plain array would be the array's text ("1,2,3"); its numbers
    // are meant as the bytes.
    return { contentType: 'application/octet-stream', data: Uint8Array.from(message) };
  }
  const data = JSON.stringify(message, function (_key, value) {
    if (value instanceof Map) {
      return Object.fromEntries(value.entries());
    }
    if (value instanceof Uint8Array) {
      return Array.from(value);
    }
    if (value instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(value));
    }
    if (typeof value === 'object' && value !== null && '__ARVEL_TO_IPC_KEY__' in value) {
      return value.__ARVEL_TO_IPC_KEY__();
    }
    return value;
  });
  return { contentType: 'application/json', data };
}
