// The in-page demo inside the program itself, beside a real back end that it never asks.
import { expect, test } from "vitest";
import { openWindow } from "../support/screen";

test("the demo session opens in the window, and its shell and file panel share one tree", async () => {
  const ui = await openWindow();
  await ui.click("一键启动交互式演示服务器");
  await ui.waitForText("Tessaron Sandbox v0.3");
  await ui.type("cd /opt && mkdir from-window\n");
  await ui.waitFor({ css: "[role=treeitem]", text: "from-window" });
  await ui.click("服务器实时负载仪表盘");
  await ui.waitForText("AMD EPYC 7763");
  expect(await ui.backend.invoke("list_active_ssh_sessions")).toEqual([]);
  await ui.screenshot("the demo in the window");
});
