import { existsSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { waitFor, writeFiles } from "../support";
import { openAiDelta, startAiService } from "../support/ai-service";
import { openWindow, Workspace } from "../support/screen";

test("the assistant streams its reply, and runs nothing but a command that was confirmed", async () => {
  const service = await startAiService();
  const { ui, server } = await Workspace.open(openWindow);
  writeFiles(server.home, { "old/file": "" });
  const exists = (name: string) => existsSync(join(server.home, name));

  await ui.press("Control+Shift+I");
  await ui.click("配置模型与 API Key (BYOK)");
  await ui.fill("API Base URL", service.url);
  await ui.fill("API Key", "test-key");
  await ui.click("保存配置");
  await ui.waitForText("AI 模型配置已安全保存");
  // The toast slides over the question field, and would take its click.
  await ui.waitForGone("AI 模型配置已安全保存");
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
