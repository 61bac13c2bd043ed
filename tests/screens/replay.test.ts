import { readFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { tempDir, writeFiles } from "../support";
import { openInChromium, Workspace } from "../support/screen";

const player = "[role=dialog] .xterm-rows";

test("a pane is recorded, replayed, exported and deleted", async () => {
  const workspace = await Workspace.open(openInChromium);
  const { ui } = workspace;
  await workspace.control("Rec");
  await ui.waitForText("已开启会话审计录制（磁盘 .cast: web-1");
  await workspace.focus(0);
  await ui.type("echo $((6 * 7))-recorded\n");
  await workspace.waitForText("42-recorded");
  await workspace.control("Rec");
  await ui.waitForText("录像已落盘保存");

  await ui.click("会话录像与审计回放 (Asciicast v2)");
  await ui.click({ css: "[role=dialog] li button", text: "web-1" });
  await ui.waitForText("42-recorded", player);

  const exported = join(tempDir("export"), "out.cast");
  await ui.click("导出 .cast");
  await ui.answerPicker(exported);
  await ui.waitForText(`已导出 .cast 录像 → ${exported}`);
  expect(readFileSync(exported, "utf8")).toContain("42-recorded");

  await ui.click("删除此录像");
  await ui.click("确认删除");
  await ui.waitForText("暂无磁盘会话录像");
  await ui.waitForText(/^\s*$/, player);
});

test("a recording that cannot start says so, and the text capture runs without it", async () => {
  const workspace = await Workspace.open(openInChromium);
  const { ui } = workspace;
  writeFiles(ui.dataDir, { recordings: "a file where the folder belongs" });
  await workspace.control("Rec");
  await ui.waitForText("文本审计日志已开启，但磁盘录像启动失败");
  await workspace.focus(0);
  await ui.type("echo $((6 * 7))-captured\n");
  await workspace.waitForText("42-captured");
  await workspace.control("导出会话审计日志");
  const path = join(tempDir("export"), "pane.log");
  await ui.answerPicker(path);
  await ui.waitForText("已导出审计日志");
  expect(readFileSync(path, "utf8")).toContain("42-captured");
});

test("the player pauses, seeks and changes speed", async () => {
  const ui = await openInChromium();
  const events = Array.from({ length: 601 }, (_, second) => JSON.stringify([second, "o", `second ${second}.\r\n`]));
  writeFiles(ui.dataDir, { "recordings/clock.cast": ['{"version":2,"title":"clock"}', ...events].join("\n") });
  await ui.click("会话录像与审计回放 (Asciicast v2)");
  await ui.click({ css: "[role=dialog] li button", text: "clock" });
  await ui.waitForText("second 1.", player);
  await ui.click("暂停");
  await ui.waitFor("播放");

  await ui.click({ css: "input[type=range]" });
  await ui.waitForText(/(4:5|5:0)\d \/ 10:00/);
  await ui.press("End");
  await ui.waitForText(/second 600\.\s*$/, player);
  await ui.press("Home");
  await ui.waitForText(/^second 0\.\s*$/, player);

  await ui.click("8x");
  await ui.click("播放");
  await ui.waitForText("second 16.", player);
  await ui.click({ css: "[role=dialog] .xterm-screen" });
  await ui.press("Escape");
  await ui.waitForGone("刷新列表");
});
