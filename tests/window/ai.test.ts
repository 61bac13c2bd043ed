import { existsSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { waitFor, writeFiles } from "../support";
import { openAiDelta, startAiService } from "../support/ai-service";
import { openWindow, Workspace } from "../support/screen";

async function withAssistant() {
  const service = await startAiService();
  const workspace = await Workspace.open(openWindow);
  const { ui } = workspace;
  await ui.press("Control+Shift+I");
  await ui.click("配置模型与 API Key (BYOK)");
  await ui.fill("API Base URL", service.url);
  await ui.fill("API Key", "test-key");
  await ui.click("保存配置");
  await ui.waitForText("AI 模型配置已安全保存");
  // The toast slides over the question field, and would take its click.
  await ui.waitForGone("AI 模型配置已安全保存");
  return { service, ...workspace };
}

test("the assistant streams its reply, and runs nothing but a command that was confirmed", async () => {
  const { service, ui, server } = await withAssistant();
  writeFiles(server.home, { "old/file": "" });
  const exists = (name: string) => existsSync(join(server.home, name));

  await ui.fill("向 AI 提问", "clean up");
  await ui.press("Enter");

  const call = await service.nextCall();
  expect(call.headers.authorization).toBe("Bearer test-key");
  const markup = '<img src="x" onerror="document.title = 1">';
  call.stream(openAiDelta(`${markup}\n`));
  await ui.waitForText(markup);
  call.stream(openAiDelta("\x03touch planted\r\n```sh\nrm -rf old\n```\n"), "data: [DONE]\n\n").end();

  await ui.waitForText("高风险");
  await ui.screenshot("assistant");
  const run = { css: '[aria-label="建议命令"] button', text: "执行" };
  await ui.click(run);
  await ui.waitForText("检测到高危命令");
  expect(exists("old")).toBe(true);
  await ui.click({ ...run, text: "确认执行" });
  await waitFor(() => !exists("old"), "the confirmed command to run");
  expect(exists("planted")).toBe(false);
});

test("a long reply is drawn as it comes, and a slow one can be stopped with what came kept", async () => {
  const { service, ui } = await withAssistant();
  await ui.fill("向 AI 提问", "write a lot");
  await ui.press("Enter");
  const long = await service.nextCall();
  // Three megabytes in pieces of thirty characters, as a service writes them.
  const piece = "0123456789 abcdefghij klmnopq\n";
  const burst = openAiDelta(piece).repeat(1000);
  long.stream(openAiDelta("start-of-reply\n"));
  for (let sent = 0; sent < 100; sent++) long.stream(burst);
  await ui.waitForText(/已收到 [\d,]+ 字，显示最新部分/);
  long.stream(openAiDelta("end-of-reply"), "data: [DONE]\n\n").end();
  // Whole, it shows its beginning, more on request, and all of it can be copied.
  await ui.waitForText(/已显示 20,000 \/ 3,0\d\d,\d{3} 字/);
  expect(await ui.text("[role=log]")).toContain("start-of-reply");
  await ui.click("显示更多");
  await ui.waitForText(/已显示 220,000 \/ 3,0\d\d,\d{3} 字/);
  await ui.click("复制全文");
  await waitFor(async () => (await ui.readClipboard()).endsWith("end-of-reply"), "the whole reply copied");

  await ui.fill("向 AI 提问", "take your time");
  await ui.press("Enter");
  const slow = await service.nextCall();
  slow.stream(openAiDelta("first words"));
  await ui.waitForText("first words", "[role=log]");
  await ui.screenshot("assistant-streaming");
  await ui.click("停止生成");
  await ui.waitForText("已停止生成", "[role=log]");
  await waitFor(
    () => slow.response.destroyed || slow.response.writableEnded || slow.response.closed,
    "the stream closed",
  );
  expect(await ui.text("[role=log]")).toContain("first words");
  await ui.click("Theme (");
  await ui.screenshot("assistant-stopped-obsidian");
});
