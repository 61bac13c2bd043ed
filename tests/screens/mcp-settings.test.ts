import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { freePort, isListening, startSshd } from "../support";
import { auditChain, auditLines } from "../support/audit-chain";
import { Agent, auditLogPath, enableMcp } from "../support/mcp";
import { openInChromium, type Screen } from "../support/screen";

async function openTab(ui: Screen) {
  await ui.click({ css: "footer button", text: "MCP" });
  return async () => (await ui.backend.invoke("get_settings")).mcp;
}

test("the tab runs the endpoint and edits the policy", async () => {
  const input = { id: "h1", name: "web-1", group: "华东", authType: "password", host: "h", port: 22, username: "ops" };
  const approvedPatterns = [
    { id: "a", hostId: "h1", tool: "ssh_exec", commandPrefix: "git pull" },
    { id: "b", tool: "sftp_write_file", commandPrefix: "/srv/app" },
    { id: "c", tool: "ssh_exec", commandPrefix: "df", riskLevel: "medium", server: "loopback:2222" },
  ];
  const ui = await openInChromium({
    settings: { mcp: { approvedPatterns } },
    prepare: (backend) => backend.invoke("upsert_host", { input }),
  });
  const stored = await openTab(ui);

  await ui.fill("本地回环监听", "1023");
  await ui.click("应用");
  await ui.waitForText("MCP 监听端口必须在 1024 - 65535 之间");
  const port = await freePort();
  await ui.fill("本地回环监听", `${port}\n`);
  await ui.waitForText(`MCP 端口已更新为 ${port}`);
  await ui.click("启用 MCP");
  await ui.waitForText(`MCP 服务已启用 (http://127.0.0.1:${port}/mcp)`);
  expect(await isListening(port)).toBe(true);
  await ui.click("自检连通性 (Ping)");
  await ui.waitForText("20 个工具已就绪");
  // A pattern of a quick connection names its server; one of an earlier build that named neither covers nothing.
  await ui.waitForText("ssh_exec · df (loopback:2222)");
  await ui.waitForText("sftp_write_file · /srv/app (不适用于任何主机)");
  await ui.screenshot("mcp settings");

  await ui.click("重置");
  await ui.waitForText("已重新生成 MCP Bearer Token");
  await ui.click("复制 JSON");
  await ui.waitForText("已复制 Cursor MCP 配置");
  expect(await ui.readClipboard()).toContain(`Bearer ${(await stored()).authToken}`);
  await ui.select("客户端", "Claude Desktop");
  await ui.waitForText('"command": "tessaron-mcp"');

  const hostPolicy = { css: "li select" };
  await ui.click("允许 AI 执行命令与脚本（受审批策略约束）");
  await ui.select(hostPolicy, "禁止访问");
  await ui.waitForText("ssh_exec · git pull (web-1)");
  await ui.click("撤销该规则");
  await expect
    .poll(stored)
    .toMatchObject({ allowExec: false, hostPolicies: { h1: "deny" }, approvedPatterns: [{}, {}] });
  await ui.select(hostPolicy, "继承默认");
  await expect.poll(async () => (await stored()).hostPolicies).toEqual({});
});

test("the tab shows, checks, exports and clears the audit log", async () => {
  const ui = await openInChromium();
  const chain = auditChain([{}, { decision: "denied", ok: false, error: "was rejected by user", summary: "reboot" }]);
  writeFileSync(auditLogPath(ui.dataDir), auditLines(chain));
  await openTab(ui);
  await ui.waitForText(/reboot\s+agent → web\s+was rejected by user[\s\S]*uptime/);
  await ui.click("验证审计链");
  await ui.waitForText("完好无篡改（共校验 2 条记录）");
  await ui.screenshot("mcp audit");

  const csv = join(ui.home, "audit.csv");
  await ui.click("导出CSV");
  await ui.answerPicker(csv);
  await ui.waitForText(`已导出 MCP 哈希链审计日志 → ${csv}`);
  expect(readFileSync(csv, "utf8")).toMatch(/^\uFEFFtimestamp_utc.*\n.*uptime.*\n.*reboot.*\n$/);

  writeFileSync(auditLogPath(ui.dataDir), auditLines(chain).replace("reboot", "ls"));
  await ui.click("验证审计链");
  await ui.waitForText("审计链在第 2 条记录处检测到异常或篡改");
  await ui.waitFor("链异常");
  await ui.click("清空");
  await ui.waitForText("暂无外部 AI 工具调用记录");
  await ui.waitFor("SHA-256完好");
});

/** Runs in the page: for each fact of the approval dialog, whether its icon stands on its label's first line. */
function iconsBesideLabels(): Record<string, boolean> {
  const facts = [...document.querySelectorAll("[role=dialog] p:has(> svg, > span > svg)")];
  return Object.fromEntries(
    facts.map((fact) => {
      const icon = fact.querySelector("svg")?.getBoundingClientRect();
      const texts = document.createTreeWalker(fact, NodeFilter.SHOW_TEXT);
      let label = texts.nextNode();
      while (label && !label.textContent?.includes("：")) label = texts.nextNode();
      const range = document.createRange();
      if (label) range.selectNodeContents(label);
      const line = range.getClientRects()[0];
      const text = label?.textContent?.trim() ?? "";
      const beside =
        icon !== undefined &&
        line !== undefined &&
        Math.abs(icon.top + icon.height / 2 - (line.top + line.height / 2)) < line.height / 2 &&
        icon.right <= line.left + 1;
      return [text, beside];
    }),
  );
}

test("the approval dialog keeps each icon beside its label, however long the host's name", async () => {
  const server = await startSshd();
  const name = "production-database-primary-replica-eu-west-1-availability-zone-b";
  const ui = await openInChromium({
    viewport: { width: 1024, height: 680 },
    prepare: (backend) =>
      backend.saveHost(server, { name, group: "华东生产环境核心数据库集群", tags: ["prod", "postgres"] }),
  });
  const agent = await Agent.overHttp(await enableMcp(ui.backend, { autoTrustKnownHosts: true }));
  const call = agent.call("ssh_exec", { host_name: name, command: "rm -rf /tmp/nothing-here" });
  await ui.waitFor("拒绝执行");
  expect(await ui.evaluate(iconsBesideLabels)).toEqual({ "AI 客户端：": true, "目标主机：": true });
  await ui.click("拒绝执行");
  expect((await call).text).toContain("[APPROVAL_REJECTED]");
});
