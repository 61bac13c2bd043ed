import { expect, test } from "vitest";
import { sampleLog, waitFor, writeFiles } from "../support";
import { exposeTerminalClass, openWindow, Workspace } from "../support/screen";

declare global {
  /** How many bytes the page's terminals have finished parsing, and their checksum. */
  var parsed: { count: number; sum: number };
}

function watchTerminalWrites() {
  const { write } = PageTerminal.prototype;
  globalThis.parsed = { count: 0, sum: 0 };
  PageTerminal.prototype.write = function (data, done) {
    const bytes = typeof data === "string" ? new TextEncoder().encode(data) : data;
    write.call(this, data, () => {
      let { sum } = parsed;
      for (let index = 0; index < bytes.length; index++) sum = (Math.imul(sum, 31) + bytes[index]) | 0;
      globalThis.parsed = { count: parsed.count + bytes.length, sum };
      done?.();
    });
  };
}

test("a flood of 192 MiB reaches the terminal byte for byte", { timeout: 900_000 }, async () => {
  const workspace = await Workspace.open(openWindow, { settings: { highlightEnabled: false } });
  const { ui, server } = workspace;
  const log = sampleLog(192 << 20);
  writeFiles(server.home, { log });
  await ui.type("clear; stty -opost -echo; printf ready; read; cat log; read\n");
  await workspace.waitForText(/^ready/);
  await exposeTerminalClass(ui);
  await ui.evaluate(watchTerminalWrites);
  await ui.type("\n");

  // The patience is for each step forward, however slow the machine.
  const read = () => ui.evaluate(() => parsed);
  for (let seen = 0; seen < log.length; seen = (await read()).count) {
    await waitFor(async () => (await read()).count > seen, `more than ${seen} bytes`);
  }
  const sum = log.reduce((total, byte) => (Math.imul(total, 31) + byte) | 0, 0);
  expect(await read()).toEqual({ count: log.length, sum });
});

test("under endless output the window still answers, and Ctrl+C gets through", async () => {
  const workspace = await Workspace.open(openWindow);
  const { ui } = workspace;
  await ui.type("yes\n");
  await workspace.waitForText(/^(y\n){20}/);
  await workspace.split("左右分屏");
  await ui.type("echo calm-$((1+1))\n");
  await workspace.waitForText("calm-2", 1);
  await workspace.focus(0);
  await ui.press("Control+c");
  await workspace.waitForText(/test\$\n*$/);
});
