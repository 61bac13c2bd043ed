// The frameless window under a real window manager and pointer.

import { beforeEach, expect, test } from "vitest";
import { waitFor } from "../support";
import { type NativeWindow, openWindow } from "../support/screen";
import { locate } from "../support/screen/locate";

let ui: NativeWindow;
beforeEach(async () => {
  ui = await openWindow();
});

const state = () => ui.display.property(ui.id, "_NET_WM_STATE");

/** A place on the title bar that holds no tab or button. */
async function titleBar() {
  const { y } = await ui.find("最小化");
  return ui.onScreen({ x: 600, y });
}

test("it opens centred without a frame, and moves and resizes down to its minimum", async () => {
  expect(await ui.box()).toEqual({ x: 240, y: 90, width: 1440, height: 900 });
  expect(await ui.display.property(ui.id, "_NET_FRAME_EXTENTS")).toContain("0, 0, 0, 0");
  expect(await ui.display.property(ui.id, "_NET_WM_ICON")).toContain("Icon (128 x 128)");

  const grip = await titleBar();
  await ui.display.drag(grip, { x: grip.x - 100, y: grip.y - 40 }, async () => (await ui.box()).x !== 240);
  await expect.poll(() => ui.box()).toEqual({ x: 140, y: 50, width: 1440, height: 900 });

  await ui.display.drag({ x: 141, y: 500 }, { x: 91, y: 500 }, async () => (await ui.box()).width !== 1440);
  await expect.poll(() => ui.box()).toEqual({ x: 90, y: 50, width: 1490, height: 900 });

  await ui.display.drag({ x: 1578, y: 948 }, { x: 300, y: 300 }, async () => (await ui.box()).height !== 900);
  await expect.poll(() => ui.box()).toEqual({ x: 90, y: 50, width: 1024, height: 680 });
  await expect.poll(() => ui.evaluate(() => [innerWidth, innerHeight])).toEqual([1024, 680]);
});

test("a double click maximises it, and its buttons restore, minimise and close it", async () => {
  const { y } = await ui.find("最小化");
  await ui.doubleClickAt({ x: 600, y });
  await expect.poll(state).toContain("MAXIMIZED");
  await expect.poll(() => ui.evaluate(() => innerWidth)).toBe(1920);

  await ui.click("最大化 / 还原");
  await expect.poll(() => ui.evaluate(() => innerWidth)).toBe(1440);

  await ui.click("最小化");
  await expect.poll(state).toContain("HIDDEN");
  await ui.display.xdotool("windowactivate", "--sync", ui.id);

  await ui.click("关闭");
  await ui.waitForExit();
});

test("the SFTP window opens once, hears events, and outlives the main window", async () => {
  await ui.backend.invoke("open_sftp_window", { sessionId: " a b/ü " });
  const second = await ui.secondWindow();
  expect(await second.box()).toMatchObject({ width: 1200, height: 760 });
  expect(await second.evaluate(() => location.search)).toBe("?mode=sftp&session=a%20b%2F%C3%BC");

  await second.backend.invoke("shell:minimize");
  await expect.poll(() => ui.display.property(second.id, "_NET_WM_STATE")).toContain("HIDDEN");
  await ui.backend.invoke("open_sftp_window", { sessionId: "other" });
  expect(await second.backend.nextEvent("sftp-select-session")).toBe("other");
  await expect.poll(() => ui.display.xdotool("getactivewindow").catch(String)).toBe(`${second.id}\n`);

  await ui.close();
  await expect.poll(() => ui.display.findWindow("^Tessaron$")).toBeUndefined();
  expect(await second.backend.invoke("shell:read_clipboard")).toBe("");
  await second.close();
  await second.waitForExit();
});

test("the SFTP window draws its own frame, and its settings offer only what it can open", async () => {
  await ui.backend.invoke("open_sftp_window", { sessionId: null });
  const sftp = await ui.secondWindow();
  expect(await ui.display.property(sftp.id, "_NET_FRAME_EXTENTS")).toContain("0, 0, 0, 0");
  const before = await sftp.box();
  const grip = await sftp.onScreen({ x: 600, y: (await sftp.find("关闭独立窗口")).y });
  await ui.display.drag(grip, { x: grip.x - 100, y: grip.y + 40 }, async () => (await sftp.box()).x !== before.x);
  await expect.poll(() => sftp.box()).toEqual({ ...before, x: before.x - 100, y: before.y + 40 });
  const corner = { x: before.x - 100 + before.width - 2, y: before.y + 40 + before.height - 2 };
  await ui.display.drag(corner, { x: 0, y: 0 }, async () => (await sftp.box()).width !== before.width);
  await expect.poll(() => sftp.box()).toMatchObject({ width: 840, height: 560 });

  for (const theme of ["light", "obsidian"]) {
    await sftp.waitFor({ css: `html[data-theme=${theme}]` });
    await sftp.screenshot(`sftp-window-${theme}`);
    await sftp.click("全局设置与备份迁移");
    await sftp.click("安全与密钥");
    await sftp.waitForText("已信任主机指纹");
    expect(await sftp.has("用户密钥管理")).toBe(false);
    expect(await sftp.has("打开录像回放器")).toBe(false);
    await sftp.screenshot(`sftp-window-security-${theme}`);
    await sftp.press("Escape");
    await sftp.display.xdotool("windowactivate", "--sync", sftp.id);
    await sftp.click("切换界面主题");
  }
});

test("a dialog's backdrop covers the window buttons too, in both windows", async () => {
  await ui.backend.invoke("open_sftp_window", { sessionId: null });
  const sftp = await ui.secondWindow();
  const dialogs: [NativeWindow, string, () => Promise<void>][] = [
    [ui, "main", () => ui.click({ css: "footer button", text: "MCP" })],
    [sftp, "sftp", () => sftp.click("全局设置与备份迁移")],
  ];
  for (const theme of ["light", "obsidian"]) {
    await sftp.waitFor({ css: `html[data-theme=${theme}]` });
    for (const [screen, name, openDialog] of dialogs) {
      await screen.display.xdotool("windowactivate", "--sync", screen.id);
      await openDialog();
      await screen.waitFor({ css: "[role=dialog]" });
      const minimize = await screen.evaluate(locate, "最小化", false);
      expect(minimize?.usable, `the ${name} window's buttons under a dialog`).toBe(false);
      await screen.screenshot(`dialog-over-title-bar-${name}-${theme}`);
      // A press there is the backdrop's, and leaves the window as it was.
      await screen.evaluate(() => {
        const note = (event: MouseEvent) => {
          (window as unknown as { pressed: string }).pressed = (event.target as Element).outerHTML.slice(0, 60);
        };
        addEventListener("mousedown", note, { capture: true, once: true });
      });
      const { x, y } = await screen.onScreen(minimize ?? { x: 0, y: 0 });
      await screen.display.xdotool("mousemove", x, y, "click", 1);
      const pressed = await waitFor(() => screen.evaluate(() => (window as unknown as { pressed?: string }).pressed));
      expect(pressed).not.toMatch(/^<(button|svg)/);
      expect(await screen.display.property(screen.id, "_NET_WM_STATE")).not.toContain("HIDDEN");
      if (await screen.has({ css: "[role=dialog]" })) await screen.press("Escape");
      await screen.waitForGone({ css: "[role=dialog]" });
    }
    await sftp.display.xdotool("windowactivate", "--sync", sftp.id);
    await sftp.click("切换界面主题");
  }
});
