import { readFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { hasPrivateAccounts, startSshd } from "../support";
import { openWindow, type Screen } from "../support/screen";

async function runInTerminal(ui: Screen, word: string) {
  await ui.waitForText("test$");
  await ui.type(`echo ${word}-$((6 * 7))\n`);
  await ui.waitForText(`${word}-42`);
}

test.skipIf(!hasPrivateAccounts)("a new user logs in with a password, then with a key of their own", async () => {
  const server = await startSshd({ password: "open sesame" });
  const ui = await openWindow();

  await ui.click("添加第一台主机");
  await ui.fill("显示名称", "web-1");
  await ui.fill("主机地址 / IP *", server.host);
  await ui.fill("端口", String(server.port));
  await ui.fill("用户名 *", server.username);
  await ui.fill("登录密码", "open sesame\n");
  await ui.waitForText("已保存主机 web-1");
  await ui.click({ css: "aside *", text: "web-1" }, { count: 2 });
  await ui.waitForText(server.hostKey.fingerprint);
  await ui.click("信任并继续");
  await runInTerminal(ui, "password");

  await ui.click("用户密钥管理 (生成 / ssh-copy-id 部署)");
  await ui.click("生成密钥对");
  await ui.click("部署到当前会话");
  await ui.waitForText("已将 tessaron_ed25519 公钥部署至 web-1");
  const keyPath = join(ui.home, ".ssh/tessaron_ed25519");
  const publicKey = readFileSync(`${keyPath}.pub`, "utf8").trim();
  expect(readFileSync(join(server.home, ".ssh/authorized_keys"), "utf8")).toContain(publicKey);
  await ui.press("Escape");

  await ui.click("主机资产管理");
  await ui.click({ css: "aside *", text: "web-1" }, { button: "right" });
  await ui.click("编辑连接");
  await ui.click("SSH 私钥");
  await ui.click({ css: "[role=dialog] button", text: "选择" });
  await ui.answerPicker(keyPath);
  await ui.waitFor({ css: `input[value="${keyPath}"]` });
  await ui.click("保存主机");
  await ui.waitForGone("保存主机");
  await ui.click({ css: "aside *", text: "web-1" }, { count: 2 });
  await expect.poll(() => ui.text()).not.toContain("password-42");
  await runInTerminal(ui, "key");
  expect(server.log).toMatch(/Accepted password.*Accepted publickey/s);
});

test("with a PIN the program starts locked, ignores shortcuts, and has lost nothing once unlocked", async () => {
  const input = { name: "web-1", group: "Prod", host: "127.0.0.1", port: 22, username: "ops", authType: "agent" };
  const first = await openWindow({
    settings: { theme: "amber", fontSize: 17 },
    prepare: (backend) => backend.invoke("upsert_host", { input }),
  });
  await first.click("全局设置");
  await first.click("安全与密钥");
  await first.fill("设置工作台解锁口令 / PIN", "2468\n");
  await first.waitForText("工作台解锁口令已生效");

  const ui = await first.restart();
  await ui.waitForText("Tessaron 工作台已锁定");
  await ui.press("Control+Shift+P");
  await ui.press("Escape");
  await ui.type("1357\n");
  await ui.waitForText("解锁口令不正确，请重试");
  expect(await ui.text()).not.toContain("web-1");

  await ui.type("2468\n");
  await ui.waitForText("ops@127.0.0.1:22");
  expect(await ui.has({ css: "[role=dialog]" })).toBe(false);
  expect(await ui.evaluate(() => document.documentElement.dataset.theme)).toBe("amber");
  expect(await ui.backend.invoke("get_settings")).toMatchObject({ theme: "amber", fontSize: 17 });
});
