import { mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { openInChromium } from "../support/screen";

async function openSettings(tab: string) {
  const ui = await openInChromium();
  await ui.click("全局设置");
  await ui.click(tab);
  return { ui, stored: expect.poll(() => ui.backend.invoke("get_settings")) };
}

test("every control saves at once, and what is being typed is saved on closing", async () => {
  const { ui, stored } = await openSettings("外观与终端");
  await ui.fill("终端字号 (px)", "14");
  await ui.fill("CPU 告警阈值 (%)", "10");
  await ui.click("Obsidian Slate");
  await ui.select("界面语言", "en-US");
  await ui.waitForText("Tessaron Settings");
  await ui.fill("默认 SFTP / ZMODEM 本地下载目录", " /srv/incoming ");
  await ui.press("Escape");
  await stored.toMatchObject({
    fontSize: 14,
    alertCpuThreshold: 50,
    theme: "obsidian",
    locale: "en-US",
    defaultDownloadDir: "/srv/incoming",
  });
});

test("a highlight rule is checked, and announced only once it is saved", async () => {
  const { ui, stored } = await openSettings("交互与高亮");
  await ui.fill("匹配表达式", "(a+)+\n");
  await ui.waitForText("嵌套量词");

  const file = join(ui.dataDir, "settings.json");
  rmSync(file);
  mkdirSync(file);
  await ui.fill("匹配表达式", "OOM|Killed\n");
  await ui.waitForText("保存设置失败: ");
  expect(await ui.text()).not.toContain("已添加高亮规则");

  rmSync(file, { recursive: true });
  await ui.press("Enter");
  await ui.waitForText("已添加高亮规则「OOM|Killed」");
  await stored.toHaveProperty("highlightRules.5.pattern", "OOM|Killed");
});

test("a PIN locks the program, and only the current one, as typed, clears it", async () => {
  const { ui, stored } = await openSettings("安全与密钥");
  await ui.click("启用锁屏");
  await ui.waitForText("已清除工作台解锁口令");
  await ui.fill("至少 4 位口令或 PIN", "123\n");
  await ui.waitForText("解锁口令至少需要 4 个字符");
  await ui.type("4\n");
  await ui.click("立即锁定");
  await ui.waitForText("Tessaron 工作台已锁定");
  await expect.poll(() => ui.backend.invoke("get_vault_lock_status")).toBe(true);
  await ui.type("1234\n");

  await ui.click("全局设置");
  await ui.click("安全与密钥");
  await ui.fill("当前口令", " 1234\n");
  await ui.waitForText("设置口令失败：current lock PIN is incorrect");
  await ui.fill("当前口令", "1234\n");
  await stored.toHaveProperty("appLockPinHash", null);
});

test("with a PIN, the program locks itself after the chosen time without input, and input puts that off", async () => {
  const { ui } = await openSettings("安全与密钥");
  await ui.fill("至少 4 位口令或 PIN", "1234\n");
  await ui.waitForText("工作台解锁口令已生效");
  await ui.select("闲置自动锁屏", "5 分钟无操作");
  await expect.poll(() => ui.backend.invoke("get_settings")).toHaveProperty("vaultLockTimeoutMin", 5);
  await ui.press("Escape");
  await ui.page.clock.install();
  // The timer that counts is the one set after the clock was taken over.
  await ui.page.mouse.move(5, 5);
  await ui.page.clock.fastForward("04:50");
  await ui.page.mouse.move(9, 9);
  await ui.page.clock.fastForward("04:50");
  expect(await ui.has("Tessaron 工作台已锁定")).toBe(false);
  await ui.page.clock.fastForward("00:11");
  await ui.waitForText("Tessaron 工作台已锁定");
  await expect.poll(() => ui.backend.invoke("get_vault_lock_status")).toBe(true);
  for (const shortcut of ["Control+k", "Control+/"]) await ui.press(shortcut);
  expect(await ui.has("搜索 SSH 主机")).toBe(false);
  expect(await ui.has("Tessaron 快捷键一览")).toBe(false);
  await ui.type("1234\n");
  await ui.waitForGone("Tessaron 工作台已锁定");
});
