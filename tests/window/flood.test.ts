import { availableParallelism } from "node:os";
import { setTimeout as sleep } from "node:timers/promises";
import { expect, test } from "vitest";
import { type Json, Process, sampleLog, waitFor, writeFiles } from "../support";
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

declare global {
  /** What the page has seen of one pane's output, after `watchOutput`. */
  var seen: {
    delivered: number;
    handed: number;
    parsed: number;
    view: () => { top: number; bottom: number };
    /** Scrolls that the viewport asked of the buffer: nobody here scrolls, so each is a fault. */
    scrolls: string[];
    viewport?: Json;
  };
}

/** Counts the bytes that the back end delivered, the writes handed to the terminal and those it has parsed. */
function watchOutput() {
  const { write } = PageTerminal.prototype;
  globalThis.seen = { delivered: 0, handed: 0, parsed: 0, view: () => ({ top: -1, bottom: -1 }), scrolls: [] };
  const watched = new WeakSet();
  (window as Json).__TESSARON__.listen("terminal-data", ({ dataB64 }: Json) => {
    seen.delivered += atob(dataB64).length;
  });
  PageTerminal.prototype.write = function (data, done) {
    seen.handed++;
    const { buffer } = this;
    seen.view = () => ({ top: buffer.active.viewportY, bottom: buffer.active.baseY });
    const viewport = (this as Json)._core?._viewport;
    if (viewport && !watched.has(viewport)) {
      watched.add(viewport);
      seen.viewport = viewport;
      viewport.onRequestScrollLines((lines: number) => {
        const at = `${buffer.active.viewportY}/${buffer.active.baseY}`;
        seen.scrolls.push(`${lines} at ${at}: ${new Error().stack?.split("\n").slice(2, 9).join(" < ")}`);
      });
    }
    write.call(this, data, () => {
      seen.parsed++;
      done?.();
    });
  };
}

/** Moves the scroll bar a line or so up, as a position left over from before the buffer last moved would. */
function staleScrollBar(delayMs: number) {
  setTimeout(() => {
    const element = seen.viewport?._scrollableElement;
    element?.setScrollPosition({ scrollTop: element.getScrollPosition().scrollTop - 20 });
  }, delayMs);
}

/** Keeps every processor of the machine busy while the test runs. */
function burnProcessors() {
  for (let burner = 0; burner < Math.max(2, availableParallelism() >> 2); burner++) {
    new Process("node", ["-e", "for (;;);"]);
  }
}

test("floods end with their prompt on the screen, untouched, with dialogs opened during them", {
  timeout: 1_800_000,
}, async () => {
  const workspace = await Workspace.open(openWindow);
  const { ui, server } = workspace;
  // Each flood overflows the scrollback several times over.
  const log = sampleLog(5 << 20);
  writeFiles(server.home, { log });
  await exposeTerminalClass(ui);
  await ui.evaluate(watchOutput);
  burnProcessors();

  const floods = Number(process.env.TESSARON_FLOODS ?? 12);
  for (let flood = 1; flood <= floods; flood++) {
    const before = (await ui.evaluate(() => seen.delivered)) as number;
    await ui.type(`cat log; echo flood-$((${flood} * 1000))-ended\n`);
    if (flood > 1) await ui.evaluate(staleScrollBar, 200 * flood);
    // The palette is opened and closed while output pours in, and once more just as it should end.
    for (const pause of [100, 400, 900 + 150 * (flood % 5)]) {
      await sleep(pause);
      await ui.press("Control+Shift+P");
      await ui.waitFor("搜索 SSH 主机");
      await ui.press("Escape");
      await ui.waitForGone("搜索 SSH 主机");
      // Zen mode changes the terminal's size, as moving a window's edge does.
      if (flood % 3 === 0) await ui.press("Alt+z");
    }
    // From here on nothing is typed: the end has to appear by itself.
    const ended = new RegExp(`flood-${flood}000-ended\\ntest\\$ *$`, "m");
    const describe = async () => {
      const { delivered, handed, parsed, view, scrolls } = (await ui.evaluate(() => {
        const { delivered, handed, parsed, scrolls } = seen;
        return { delivered, handed, parsed, scrolls, view: seen.view() };
      })) as Json;
      const figures = { flood, delivered: delivered - before, of: log.length, handed, parsed, view, scrolls };
      return `the end of the flood on the screen, with ${JSON.stringify(figures)}: ${await workspace.text()}`;
    };
    await waitFor(async () => ended.test(await workspace.text()), describe, 120_000);
    const view = await ui.evaluate(() => seen.view());
    expect(view, `the view after flood ${flood}`).toEqual({
      top: (view as Json).bottom,
      bottom: (view as Json).bottom,
    });
    expect(await ui.evaluate(() => seen.scrolls)).toEqual([]);
  }
});
