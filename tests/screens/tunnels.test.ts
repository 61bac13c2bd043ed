import { createServer } from "node:http";
import { expect, test } from "vitest";
import { freePort, isListening, LOOPBACK, listen, startSshd } from "../support";
import { openInChromium } from "../support/screen";

test("the tunnels panel starts, shows, copies and stops tunnels", async () => {
  const server = await startSshd();
  const web = await listen(createServer((_request, response) => response.end("x".repeat(4096))));
  const [localPort, socksPort] = [await freePort(), await freePort()];
  const ui = await openInChromium({ prepare: (backend) => backend.connect(server, { name: "web-1" }) });
  await ui.click("web-1", { count: 2 });
  await ui.waitForText("test$");
  await ui.click("SSH 端口转发隧道 (-L / -R / -D)");
  await ui.waitForText("暂无 SSH 端口转发隧道");
  // The form says who else may use what it would open.
  await ui.waitForText("本机上的其他账户也能连接此端口");

  await ui.fill("本地端口", "70000");
  await ui.click("创建本地转发 (-L)");
  await ui.waitForText("本地端口必须在 1-65535 之间");
  await ui.fill("本地端口", String(localPort));
  await ui.fill("远端端口", String(web));
  await ui.click("创建本地转发 (-L)");
  await ui.waitForText("活跃连接: 0");
  await (await fetch(`http://${LOOPBACK}:${localPort}`)).text();
  await ui.waitForText("↓4 KB");
  await ui.click("创建本地转发 (-L)");
  await ui.waitForText(`创建端口转发失败: local endpoint ${LOOPBACK}:${localPort} is already forwarded`);
  await ui.click("停止隧道");
  await ui.waitForText("端口转发已停止");
  expect(await isListening(localPort)).toBe(false);

  await ui.click("穿透-R");
  await ui.fill("0 (自动)", "0");
  await ui.click("创建远程转发 (-R)");
  await ui.waitForText(/127\.0\.0\.1:\d{4,5}\s+127\.0\.0\.1:8080/, "li");

  await ui.click("SOCKS5");
  await ui.fill("本地端口", String(socksPort));
  await ui.click("启动 SOCKS5 代理 (-D)");
  await ui.click({ css: "li[aria-label='SOCKS5 代理'] [title=复制转发地址]" });
  await ui.waitForText("已复制 ");
  expect(await ui.readClipboard()).toBe(`socks5h://${LOOPBACK}:${socksPort}`);
});
