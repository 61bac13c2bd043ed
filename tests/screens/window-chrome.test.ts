import { expect, test } from "vitest";
import { openInChromium } from "../support/screen";

test("the title bar's buttons reach the shell, and both windows' pages load without errors", async () => {
  const ui = await openInChromium();
  for (const button of ["最小化", "最大化 / 还原", "关闭"]) await ui.click(button);
  const asked = () => ui.shellCalls.map(({ command }) => command);
  await expect.poll(asked).toEqual(["shell:minimize", "shell:toggle_maximize", "shell:close"]);

  await ui.backend.invoke("open_sftp_window", { sessionId: "  " });
  const second = await ui.secondWindow();
  expect(second.page.url()).toMatch(/index\.html\?mode=sftp$/);
  await second.waitForText("Tessaron SFTP");
});
