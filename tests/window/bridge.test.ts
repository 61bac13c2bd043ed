import { createServer } from "node:http";
import { join } from "node:path";
import { beforeAll, describe, expect, test } from "vitest";
import { type Json, LOOPBACK, listen, tempDir, writeFiles } from "../support";
import { type NativeWindow, openWindow } from "../support/screen";
import { addToPage, call } from "./page";

let ui: NativeWindow;
beforeAll(async () => {
  ui = await openWindow();
});

describe("commands and events", () => {
  test("a result arrives intact, and an error as its bare text", async () => {
    const command = `${"长🙂".repeat(100_000)}"\\\u2028\0</script>`;
    const snippet = { id: "", title: "t", command, category: "c", description: "" };
    expect((await call(ui, "upsert_snippet", { snippet })).data.command).toBe(command);
    expect(await call(ui, "no_such_command")).toEqual({ error: "Command no_such_command not found" });
    expect(await call(ui, "shell:set_title", { title: "x" })).toEqual({ error: "shell:set_title is not allowed" });
  });

  test("a text with half a surrogate pair is still answered, and a byte that is not UTF-8 is kept", async () => {
    const halved = () => (window as Json).__TESSARON__.invoke("x\ud83d").catch((error: string) => error);
    expect(await ui.evaluate(halved)).toBe("Command x\ufffd not found");
    // A lone U+DC80 to U+DCFF is a byte that is not UTF-8, and comes back as it went.
    const byte = () => (window as Json).__TESSARON__.invoke("x\udce9").catch((error: string) => error);
    expect(await ui.evaluate(byte)).toBe("Command x\udce9 not found");
  });

  test("whoever awaits a reply runs before the event behind it in the same batch", async () => {
    const order = await ui.evaluate(async () => {
      const bridge = (window as Json).__TESSARON__;
      const [seen, held, deliver] = [[] as string[], [] as unknown[], bridge.deliver];
      bridge.deliver = (batch: string) => {
        held.push(...JSON.parse(batch));
        if (!batch.includes("held_back")) return;
        bridge.deliver = deliver;
        deliver(JSON.stringify([{ event: "probe", payload: "before" }, ...held, { event: "probe", payload: "after" }]));
      };
      bridge.invoke("held_back").catch(() => seen.push("reply"));
      await new Promise((resolve) => bridge.listen("probe", (name: string) => seen.push(name) === 3 && resolve(null)));
      return seen;
    });
    expect(order).toEqual(["before", "reply", "after"]);
  });
});

describe("the page's confinement", () => {
  test("inline scripts and foreign requests are refused; inline styles apply", async () => {
    let requests = 0;
    const port = await listen(createServer((_, response) => response.end(String(++requests))));
    const outcome = await ui.evaluate(async (foreign) => {
      const script = Object.assign(document.createElement("script"), { text: "window.inlineRan = true" });
      const style = Object.assign(document.createElement("style"), { textContent: "body { order: 7 }" });
      document.head.append(script, style);
      const fetched = await fetch(foreign, { mode: "no-cors" }).then(Boolean, () => false);
      return { inlineRan: "inlineRan" in window, fetched, order: getComputedStyle(document.body).order };
    }, `http://${LOOPBACK}:${port}/`);
    expect({ ...outcome, requests }).toEqual({ inlineRan: false, fetched: false, order: "7", requests: 0 });
  });

  test("the view never leaves the front end", async () => {
    let requests = 0;
    const port = await listen(createServer((_, response) => response.end(String(++requests))));
    for (const address of [`http://${LOOPBACK}:${port}/`, "tessaron://elsewhere/", "about:blank"]) {
      await ui.evaluate((foreign) => {
        Object.assign(window, { stayed: true });
        window.open(foreign);
        location.assign(foreign);
      }, address);
      // A round trip through the shell, which has by then decided on the navigation.
      await call(ui, "no_such_command");
      expect(await ui.evaluate(() => "stayed" in window && location.href)).toBe("tessaron://localhost/index.html");
    }
    expect(requests).toBe(0);
  });

  test("an unknown path yields the page, under the security policy", async () => {
    const served = await ui.evaluate(async () => {
      const response = await fetch("/no/such/file?mode=sftp");
      return { policy: response.headers.get("Content-Security-Policy"), body: await response.text() };
    });
    expect(served.body).toContain('id="root"');
    expect(served.policy).toMatch(/^default-src 'self'; script-src 'self' 'sha256-.*; frame-ancestors 'none'$/);
  });
});

describe("the desktop", () => {
  test("the clipboard works both ways", async () => {
    await call(ui, "shell:write_clipboard", { text: "来自页面\nline 2" });
    expect(await ui.readClipboard()).toBe("来自页面\nline 2");
    await ui.writeClipboard("来自桌面");
    expect(await call(ui, "shell:read_clipboard")).toEqual({ data: "来自桌面" });
  });

  test("the desktop tells which font families its web view draws with", async () => {
    const families = ["DejaVu Sans", "noto sans cjk sc", "No Such Family", ""];
    expect(await call(ui, "shell:drawn_font_families", { families })).toEqual({ data: [true, true, false, false] });
    const many = Array.from({ length: 65 }, (_, index) => `Family ${index}`);
    expect((await call(ui, "shell:drawn_font_families", { families: many })).error).toContain("at most 64");
  });

  test("the system opens web and mail links, and no file", async () => {
    await addToPage(ui, '<a target="_blank" href="mailto:someone@example.test">write to us</a>');
    expect((await call(ui, "shell:open_url", { url: "file:///" })).error).toContain("not allowed");
    await call(ui, "shell:open_url", { url: "https://example.test/a?b=c" });
    await ui.click("write to us");
    await expect.poll(() => ui.opened().sort()).toEqual(["https://example.test/a?b=c", "mailto:someone@example.test"]);
  });

  const filters = [{ name: "Session File (.xsh)", extensions: ["xsh"] }];
  test.each([
    { picker: "open_dialog", args: { multiple: true, filters }, choice: "会话 1.xsh", list: true },
    { picker: "open_dialog", args: { directory: true }, choice: "folder", list: true },
    { picker: "save_dialog", args: { defaultPath: "hosts.json", filters: null }, choice: "new.json", list: false },
  ])("$picker gives the path of $choice", async ({ picker, args, choice, list }) => {
    const path = join(writeFiles(tempDir(), { "会话 1.xsh": "", "folder/": "" }), choice);
    const [picked] = await Promise.all([ui.backend.invoke(`shell:${picker}`, args), ui.answerPicker(path)]);
    expect(picked).toEqual(list ? [path] : path);
  });

  test("a cancelled picker gives null", async () => {
    const [picked] = await Promise.all([ui.backend.invoke("shell:open_dialog"), ui.answerPicker(null)]);
    expect(picked).toBeNull();
  });

  test("dropped files arrive with their paths and position", async () => {
    const dir = writeFiles(tempDir(), { "报告 1.html": "<p>not a page</p>", "b.txt": "" });
    const paths = [join(dir, "报告 1.html"), join(dir, "b.txt")];
    await addToPage(ui, "<p>drop here</p>");
    const { x, y } = await ui.find("drop here");
    await ui.backend.failure("no_such_command");
    await ui.dropFiles(paths, "drop here");
    const drop = await ui.backend.nextEvent("shell:file-drop", ({ type }) => type === "drop");
    expect(drop).toEqual({ type: "drop", paths, x, y });
    const steps = ui.backend.events("shell:file-drop");
    expect(steps[0]).toMatchObject({ type: "enter", paths });
    expect(steps.map(({ type }) => type)).not.toContain("leave");
  });
});
