import { readFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { startSshd, tempDir, writeFiles } from "../support";
import { openWindow } from "../support/screen";

const sessionFile = Buffer.from("\uFEFF[CONNECTION]\r\nHost=db.example\r\nDescription=数据库\r\n", "utf16le");
const afterConsent = { firstRun: true, settings: { privacyConsentAccepted: true } };

test("every foreign format is imported from the host list", async () => {
  const dir = writeFiles(tempDir(), {
    "会话.xsh": sessionFile,
    "a.csv": "\uFEFFLabel,Hostname/IP\r\nfrom-table,a.example\r\n",
    "b.json": '{"name":"from-json","host":"b.example"}',
    "c.mxtsessions": "[Bookmarks]\r\nSubRep=\r\nfrom-bookmarks=#109#0%c.example%22%me%%-1#Font\r\n",
  });
  const ui = await openWindow();
  writeFiles(ui.home, { ".ssh/config": "Host from-config\n  HostName d.example\n" });
  for (const [button, file, name] of [
    ["导入 .xsh 会话文件", "会话.xsh", "db.example"],
    ["从 MobaXterm", "a.csv", "from-table"],
    ["从 MobaXterm", "b.json", "from-json"],
    ["从 MobaXterm", "c.mxtsessions", "from-bookmarks"],
  ]) {
    await ui.click(button);
    await ui.answerPicker(join(dir, file));
    await ui.waitForText(name);
  }
  await ui.click("从 ~/.ssh/config 导入主机");
  await ui.waitForText("from-config");
  expect((await ui.backend.invoke("list_hosts"))[0]).toMatchObject({ name: "会话", notes: "数据库" });
  await ui.screenshot("imported hosts");
});

test("a backup is saved under a passphrase and restored", async () => {
  const input = { name: "kept", group: "G", host: "h", port: 22, username: "u", authType: "password", password: "pw" };
  const ui = await openWindow({
    prepare: (backend) => backend.invoke("upsert_host", { input: { ...input, id: "h" } }),
  });
  const dir = tempDir();
  await ui.click("快速导出主机 JSON 备份");
  await ui.answerPicker(join(dir, "hosts.json"));
  await ui.waitForText("已导出主机配置");
  expect(JSON.parse(readFileSync(join(dir, "hosts.json"), "utf8"))).toMatchObject([{ name: "kept", password: null }]);

  await ui.click("导出 SSH 配置 / 全量备份迁移");
  await ui.click("使用 AES-256-GCM 口令加密导出");
  await ui.fill("备份加密口令", "sesame");
  await ui.click("导出全量配置备份");
  await ui.answerPicker(join(dir, "backup.json"));
  await ui.waitForText("已导出配置备份");

  await ui.backend.invoke("delete_host", { hostId: "h" });
  await ui.fill("备份解密口令", "sesame");
  await ui.click("选择备份文件导入");
  await ui.answerPicker(join(dir, "backup.json"));
  await ui.waitForText("已导入 1 台主机、10 条片段、0 条指纹 及全局设置");
  expect(await ui.backend.invoke("list_hosts")).toMatchObject([{ name: "kept", hasPassword: true }]);
});

test("a first start leads through onboarding to a host", async () => {
  const [server, ui] = await Promise.all([startSshd(), openWindow(afterConsent)]);
  const { host, port, username, privateKeyPath } = server.login;
  writeFiles(ui.home, {
    ".ssh/config": `Host first-host\nHostName ${host}\nPort ${port}\nUser ${username}\nIdentityFile ${privateKeyPath}\n`,
  });
  await ui.click("批量导入 Xshell (.xsh)");
  await ui.answerPicker(null);
  await ui.find("一键导入 ~/.ssh/config");
  await ui.screenshot("onboarding");
  await ui.click("一键导入 ~/.ssh/config");
  await ui.waitForGone("欢迎使用 Tessaron");

  await ui.backend.trusting(async () => {
    await ui.click("first-host", { count: 2 });
    await ui.waitForText("test$");
  });
  expect(await ui.backend.invoke("get_settings")).toMatchObject({ onboardingCompleted: true });
});

test("a backup that changes the agent's permissions asks first, and hosts that came in incomplete are named", async () => {
  const ui = await openWindow();
  const own = await ui.backend.invoke("get_settings");
  const mcp = { ...own.mcp, enabled: true, redactOutputSecrets: false };
  const dir = writeFiles(tempDir(), {
    "backup.json": JSON.stringify({ format: "tessaron.config.bundle", payload: { settings: { ...own, mcp } } }),
    "config.txt": "Host gated\n  ProxyCommand ssh -W %h:%p gate\nHost plain\n",
  });
  await ui.click("全局设置");
  await ui.click("备份与迁移");
  await ui.click("选择备份文件导入");
  await ui.answerPicker(join(dir, "backup.json"));
  await ui.waitForText("mcp.redactOutputSecrets: true → false");
  await ui.screenshot("agent changes in the window");
  await ui.click("取消");
  await ui.waitForGone("导入会更改权限与信任设置");
  expect((await ui.backend.invoke("get_settings")).mcp).toEqual(own.mcp);
  await ui.press("Escape");

  await ui.click("从 MobaXterm");
  await ui.answerPicker(join(dir, "config.txt"));
  await ui.waitForText("成功导入 2 台主机；其中 1 台导入不完整 (未能沿用的内容见备注): gated");
});
