import { expect, test } from "vitest";
import { hasPrivateAccounts, startSshd } from "../support";
import { openInChromium } from "../support/screen";

const hostRow = (name: string) => ({ css: "aside *", text: name });

test("two host keys that arrive together are each answered, and a double click answers only one", async () => {
  const servers = await Promise.all([startSshd(), startSshd()]);
  const ui = await openInChromium({
    async prepare(backend) {
      const hosts = await Promise.all(servers.map((server) => backend.saveHost(server)));
      await backend.updateSettings({ workspaces: [{ id: "w", name: "both", hostIds: hosts.map(({ id }) => id) }] });
    },
  });
  await ui.click("工作区快照");
  await ui.click("一键连接「both」");
  await ui.waitForText("待确认 1 / 2");
  const [trusted, refused] = ui.backend.events("host-key-verify");

  await ui.waitForText(trusted.fingerprint);
  const { x, y } = await ui.find("信任并继续");
  await ui.page.mouse.click(x, y);
  await ui.waitForText(refused.fingerprint);
  await ui.page.mouse.down({ clickCount: 2 });
  await ui.page.mouse.up({ clickCount: 2 });
  await ui.press("Escape");

  await ui.waitForText("连接失败");
  await ui.waitForText("test$");
  expect(await ui.backend.invoke("list_known_hosts")).toMatchObject([{ port: trusted.port }]);
});

test("a changed host key is an alarm that typing cannot answer", async () => {
  const server = await startSshd();
  const ui = await openInChromium({
    async prepare(backend) {
      const { sessionId } = await backend.connect(server, { name: "web-1" });
      await backend.invoke("disconnect_session", { sessionId });
    },
  });
  const previous = server.hostKey.fingerprint;
  await server.restart({ newHostKey: true });

  await ui.click(hostRow("web-1"), { count: 2 });
  await ui.waitForText("警告：远程主机密钥指纹已发生变化！");
  await ui.type("yes \n");
  const dialog = await ui.text("[role=dialog]");
  expect(dialog).toContain(`当前指纹: ${server.hostKey.fingerprint}`);
  expect(dialog).toContain(`历史指纹: ${previous}`);
  expect(await ui.text("[role=alert]")).toContain("中间人攻击");

  await ui.click("拒绝连接");
  await ui.waitForText("连接失败");
  expect(await ui.backend.invoke("list_known_hosts")).toMatchObject([{ fingerprint: previous }]);
});

test.skipIf(!hasPrivateAccounts)("two logins that ask at once are answered in turn from the keyboard", async () => {
  const server = await startSshd({ password: "open sesame", keyboardInteractive: true });
  const ui = await openInChromium({ settings: { autoAcceptUnknownHostKey: true } });
  await ui.fill("快速连接地址", `${server.username}@${server.host}:${server.port}`);
  await ui.click("直连");
  await ui.waitForText("Password:");
  const req = { ...server.login, authType: "password" };
  const second = ui.backend.invoke("quick_connect", { req });
  await ui.waitForText("待处理 2");

  await ui.type("open sesame\n");
  await ui.waitForText("test$");
  // The new terminal has asked for the focus by now; the second prompt must have kept it.
  await ui.type("open sesame\n");
  await second;
  expect(await ui.backend.invoke("list_active_ssh_sessions")).toHaveLength(2);
});
