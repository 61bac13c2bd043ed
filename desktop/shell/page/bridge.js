// The page's end of the bridge. Requests leave as {id, command, args}; replies ({id, ok, data | error}) and events
// ({event, payload}) come back in batches, in the order the back end produced them. A pane's output that is UTF-8
// comes beside the batch as text, and stands in it as {output: pane id, size: its bytes, at: its key in `output`}.

const channel = window.webkit.messageHandlers.tessaron;
const callers = new Map();
const listeners = new Map();
const inbox = [];
const nextTask = new MessageChannel();
let yielding = false;
// A reply meant for the page before a reload must not match a request of this one.
let lastId = Date.now() * 1000;

function invoke(command, args = {}) {
  return new Promise((resolve, reject) => {
    const id = ++lastId;
    channel.postMessage(JSON.stringify({ id, command, args }, wellFormed));
    callers.set(id, { resolve, reject });
  });
}

// Half a surrogate pair has no UTF-8 form, and becomes U+FFFD. A lone U+DC80 to U+DCFF stays: it is how the back end
// sends a byte of a file name that is not UTF-8, and it names that file again on the way back.
const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
const keepByte = (unit) => (unit >= "\uDC80" && unit <= "\uDCFF" ? unit : "\uFFFD");
function wellFormed(_key, value) {
  return typeof value === "string" && !value.isWellFormed() ? value.replace(loneSurrogate, keepByte) : value;
}

// A listener to "terminal-data" that takes text gets such output as {paneId, text, size}; any other as
// {paneId, dataB64}.
function listen(event, handler, { takesText = false } = {}) {
  const listener = { handler, takesText };
  if (!listeners.has(event)) listeners.set(event, new Set());
  listeners.get(event).add(listener);
  return () => void listeners.get(event).delete(listener);
}

function announce({ event, payload }) {
  for (const { handler } of [...(listeners.get(event) ?? [])]) {
    try {
      handler(payload);
    } catch (error) {
      reportError(error);
    }
  }
}

function announceOutput({ output: paneId, size, text }) {
  let encoded;
  for (const { handler, takesText } of [...(listeners.get("terminal-data") ?? [])]) {
    if (!takesText && !encoded) encoded = { paneId, dataB64: textToBase64(text) };
    try {
      handler(takesText ? { paneId, text, size } : encoded);
    } catch (error) {
      reportError(error);
    }
  }
}

function textToBase64(text) {
  const bytes = new TextEncoder().encode(text);
  if (bytes.toBase64) return bytes.toBase64();
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

function settle({ id, ok, data, error }) {
  const caller = callers.get(id);
  callers.delete(id);
  if (ok) caller?.resolve(data);
  else caller?.reject(error);
}

function drain() {
  yielding = false;
  while (inbox.length > 0 && !yielding) {
    const message = inbox.shift();
    if ("event" in message) {
      announce(message);
    } else if ("output" in message) {
      announceOutput(message);
    } else {
      settle(message);
      // Whoever awaits the reply runs only once this task is over, and must run before the next message.
      yielding = inbox.length > 0;
    }
  }
  if (yielding) nextTask.port2.postMessage(null);
}

function deliver(batch, output = {}) {
  for (const message of JSON.parse(batch)) {
    if ("output" in message) message.text = output[message.at];
    inbox.push(message);
  }
  if (!yielding) drain();
}

nextTask.port1.onmessage = drain;
window.__TESSARON__ = { label, invoke, listen, deliver };
