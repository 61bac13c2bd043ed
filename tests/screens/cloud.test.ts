import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import product from "../../product.json" with { type: "json" };
import { startHeadless, waitFor } from "../support";
import { MakerServices, servicePaths } from "../support/maker-services";
import { openInChromium } from "../support/screen";
import { startWebDav } from "../support/webdav";

test("the first run asks for consent, and only then looks for an update", async () => {
  const services = await MakerServices.start();
  const asset = { name: "t-x64-setup.exe", url: `${product.websiteUrl}/t.exe`, size: 5_767_168 };
  services.overrides[servicePaths.manifest] = { body: { version: "90.0.0", notes: "one\ntwo", assets: [asset] } };
  const settings = { checkUpdates: true, onboardingCompleted: true };
  const ui = await openInChromium({ firstRun: true, settings, services: services.origin });

  await ui.click("阅读《最终用户许可协议 (EULA)》");
  await ui.click("查看《Tessaron 隐私政策与信息清单》");
  await ui.waitForText("是否上传服务器");
  await ui.click("复制邮箱");
  await ui.waitForText("已复制邮箱：");
  expect(await ui.readClipboard()).toBe(product.supportEmail);
  await ui.press("Escape");
  await ui.waitForGone("我知道了");
  await ui.press("Escape");
  expect(services.requests()).toEqual([]);

  await ui.click("同意并继续使用");
  await ui.click("下载安装包 (5.5 MB)");
  expect(await ui.backend.invoke("get_settings")).toMatchObject({ privacyConsentAccepted: true, checkUpdates: true });
  await waitFor(() => ui.opened().includes(asset.url));

  await ui.click("详情");
  await ui.waitForText("发现新版本：v90.0.0");
  services.overrides[servicePaths.manifest] = { status: 502 };
  await ui.click("检查更新");
  await ui.waitForText("检查更新失败：更新服务器返回错误（502）");
  const report = join(ui.home, "report.txt");
  await ui.click("导出脱敏诊断包");
  await ui.answerPicker(report);
  await ui.waitForText("已导出脱敏诊断报告");
  expect(readFileSync(report, "utf8")).toContain(product.version);
});

test("a user signs in, sends feedback, reads the reply and deletes the account", async () => {
  const services = await MakerServices.start();
  const ui = await openInChromium({ services: services.origin });
  await ui.click("意见反馈与官方回复");
  await ui.fill("输入用户名或邮箱", "alice");
  await ui.fill("输入登录密码", "wrong\n");
  await ui.waitForText("账号或密码错误");
  await ui.fill("输入登录密码", " secret \n");

  await ui.fill("反馈内容", "tabs flicker");
  await ui.click("故障 / Bug");
  await ui.click("3 星");
  await ui.click({ css: "[type=submit]", text: "提交反馈" });
  await ui.waitForText("共 1 条工单");
  expect(services.tickets).toMatchObject([
    { category: "bug", rating: 3, contact: "alice@tessaron.example", diagnostics: { hostCount: 0 } },
  ]);

  Object.assign(services.tickets[0], { status: "replied", admin_reply: "mended", user_read: false });
  await ui.click({ css: "[role=dialog] button", text: "刷新" });
  await ui.waitForText("官方回复 · NEW");
  await ui.click("全部已读");
  await ui.waitForGone("条新回复");
  expect(services.tickets[0].user_read).toBe(true);

  await ui.click("账号安全");
  await ui.fill("输入当前登录密码确认注销", " secret ");
  await ui.click("确认永久注销");
  await ui.waitFor("立即登录");
  expect(services.users.size).toBe(0);
});

test("the sync tab saves what was typed before it acts", async () => {
  const server = await startWebDav();
  const ui = await openInChromium();
  await ui.click("打开端到端加密云同步");
  await ui.click("测试连接");
  await ui.waitForText("失败：请先填写 WebDAV");

  await ui.fill("WebDAV 目录地址", server.url);
  await ui.select("云存储预设", "nextcloud");
  await ui.fill("WebDAV 账号", server.username);
  await ui.fill("WebDAV 应用密码", server.password);
  await ui.fill("端到端加密同步主口令", "correct horse");
  await ui.click("加密推送至云端");
  await ui.waitForText("方向：推送至云端");
  await ui.click("从云端拉取并合并");
  await ui.waitForText("方向：从云端拉取");

  expect(await ui.page.getByLabel("Token (已加密保存)").inputValue()).toBe("");
  expect((await ui.backend.invoke("get_settings")).cloudSync).toMatchObject({
    enabled: true,
    provider: "nextcloud",
    endpointUrl: server.url,
    lastRevision: 1,
  });

  // An older revision put back on the server is taken only once the user, told which it is, asks for it.
  const file = join(server.folder, "tessaron-vault-e2ee.json");
  const first = readFileSync(file, "utf8");
  await ui.click("加密推送至云端");
  await ui.waitForText("已端到端加密推送至云端 (Rev #2");
  writeFileSync(file, first);
  for (const answer of ["取消", "恢复 Rev #1"]) {
    await ui.click("从云端拉取并合并");
    await ui.waitForText("云端版本早于本机");
    await ui.screenshot("older revision");
    await ui.click(answer);
  }
  await ui.waitForText("已从云端解密合并 (Rev #1 ·");

  // Another device's newer push is merged before this one goes up, and a file that the passphrase cannot open is
  // replaced only on a yes.
  const other = await startHeadless();
  await other.updateSettings({ cloudSync: { endpointUrl: server.url, username: server.username } });
  await other.invoke("set_cloud_sync_secrets", { password: server.password, passphrase: "correct horse" });
  await other.invoke("upsert_host", {
    input: { name: "from-other", group: "", host: "db.internal", port: 22, username: "u", authType: "password" },
  });
  await other.invoke("cloud_sync_pull");
  await other.invoke("cloud_sync_push");
  await other.invoke("cloud_sync_push");
  await ui.click("加密推送至云端");
  await ui.waitForText("云端有更新的版本");
  await ui.screenshot("newer revision on the server");
  await ui.click("先拉取合并，再推送");
  await ui.waitForText("已端到端加密推送至云端 (Rev #4");
  expect((await ui.backend.invoke("list_hosts")).map((host: { name: string }) => host.name)).toContain("from-other");

  writeFileSync(file, "not a sync file");
  for (const answer of ["取消", "以本机配置覆盖云端"]) {
    await ui.click("加密推送至云端");
    await ui.waitForText("无法核对云端版本");
    await ui.click(answer);
  }
  await ui.waitForText("已端到端加密推送至云端 (Rev #5");
});
