// The front end as static files, with no back end behind it.
import type { BrowserContextOptions } from "playwright-core";
import { expect, test } from "vitest";
import { openDemo } from "../support/screen";

async function openDemoSession(options?: BrowserContextOptions) {
  const page = await openDemo(options);
  const seasoned = JSON.stringify({ privacyConsentAccepted: true, onboardingCompleted: true });
  await page.evaluate((settings) => localStorage.setItem("tessaron_web_settings_v1", settings), seasoned);
  await page.reload();
  await page.getByText("启动演示服务器").click();
  await page.getByText("提示: 输入").waitFor();
  return page;
}

test("the shell and the panels share one server, and settings outlive the page", async () => {
  const page = await openDemoSession();
  await page.keyboard.type("touch from-shell\n");
  await page.getByTitle("刷新目录").click();
  await page.getByRole("treeitem").getByText("from-shell").click({ button: "right" });
  await page.getByText("下载到本地").click();
  await page.getByText("已加入下载队列").waitFor();

  await page.getByTitle("SSH 端口转发隧道").click();
  await page.getByText("创建本地转发 (-L)").click();
  await page.getByText("已启动本地转发").waitFor();
  await page.getByText("创建本地转发 (-L)").click();
  await page.getByText("已被占用").waitFor();

  await page.getByTitle("Theme (light)").click();
  await page.getByTitle("Theme (obsidian)").waitFor();
  await page.reload();
  await page.getByTitle("Theme (obsidian)").waitFor();
});

test("a phone gets the whole width for the terminal, a drawer and touch keys", async () => {
  const page = await openDemoSession({ viewport: { width: 390, height: 780 }, hasTouch: true, isMobile: true });
  expect((await page.locator("[data-pane-id]").boundingBox())?.width).toBeGreaterThan(300);
  expect((await page.getByTitle("全局设置").boundingBox())?.x).toBeLessThan(370);

  await page.keyboard.type("echo a");
  await page.getByTitle("下划线 _").dispatchEvent("click");
  await page.keyboard.type("b\n");
  await page.locator(".xterm-rows > div", { hasText: /^a_b\s*$/ }).waitFor();

  await page.getByTitle("展开 / 收起左侧边栏").tap();
  await page.getByRole("treeitem").getByText("docker-compose.yml").waitFor();
});
