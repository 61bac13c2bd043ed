import { readFileSync } from "node:fs";
import { hostname } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { freePort, Process, startSshd, waitFor } from "../support";
import { openInChromium } from "../support/screen";
import { Workspace } from "../support/screen/workspace";
import { installServerTools } from "../support/server-tools";

const DASHBOARD = "[aria-label=服务器负载仪表盘]";

async function openDashboard() {
  const { ui, server } = await Workspace.open(openInChromium, { settings: { telemetryIntervalMs: 1000 } });
  const tools = installServerTools(server);
  await ui.waitForText(hostname(), DASHBOARD);
  await ui.click({ css: `${DASHBOARD} > button` });
  return { server, tools, ui };
}

test("the dashboard draws its history, warns of a full disk and ends a process", async () => {
  const { server, ui } = await openDashboard();
  const victim = new Process("sleep", ["600"]);
  server.account.standIn("ps", `echo '1 root 2.0 0.1 init'; echo '${victim.pid} me 1.0 0.1 sleep'`);
  server.account.standIn("df", "echo Filesystem; echo '/dev/sda1 1000 900 100 90% /'");
  await ui.waitForText("磁盘满");
  const pointCount = () =>
    document.querySelector<SVGPolylineElement>("[aria-label='CPU 趋势'] polyline")?.points.length ?? 0;
  await waitFor(async () => (await ui.evaluate(pointCount)) >= 3);

  await ui.fill("筛选...", "SLEEP");
  await ui.waitForGone({ css: "td", text: "init" });
  await ui.click(`结束进程 ${victim.pid}`);
  await ui.click("确认");
  await ui.waitForText(`已发送 SIGTERM 至进程 ${victim.pid} (sleep)`);
  await waitFor(() => victim.status !== undefined);
});

test("containers, services and jobs are managed from the dashboard", async () => {
  const { tools, ui } = await openDashboard();
  const called = (call: string) => waitFor(() => tools.calls().includes(call));
  await ui.click("Docker");
  await ui.waitForText("Up 3 hours · CPU 1.25% · 20MiB / 2GiB");
  await ui.click("停止容器");
  await called("docker [stop] [a1b2]");
  await ui.click("在终端实时追踪日志");
  await called("docker [logs] [-f] [--tail] [100] [web]");

  await ui.click("服务");
  await ui.waitForText("nginx.service");
  await ui.click("仅异常");
  await ui.waitForGone("重启 nginx.service");
  await ui.click("启动 backup.service");
  await ui.waitForText("服务 backup.service 已执行 start");

  tools.setCrontab("# nightly\n5 4 * * * /opt/backup.sh\n");
  await ui.click("定时");
  await ui.waitForText("每天 04:05 · nightly");
  await ui.click("新增");
  await ui.click("每5分");
  await ui.fill("执行命令，如 /opt/backup.sh", "/opt/check.sh\n");
  await ui.waitForText("每 5 分钟");
  await ui.click("暂停此定时任务");
  await ui.waitFor("启用此定时任务");
  expect(tools.crontab()).toBe("# nightly\n# TESSARON_DISABLED: 5 4 * * * /opt/backup.sh\n*/5 * * * * /opt/check.sh\n");
  await ui.click("删除定时任务");
  await ui.waitForText("已删除该定时任务");
  expect(tools.crontab()).toBe("*/5 * * * * /opt/check.sh\n");
});

test("a batch asks before a dangerous command, shows each host as it ends and exports what ran", async () => {
  const [server, unknown] = await Promise.all([startSshd(), startSshd()]);
  const ui = await openInChromium({
    async prepare(backend) {
      await backend.connect(server, { name: "web-1" });
      await backend.saveHost(unknown, { name: "web-2" });
      await backend.saveHost(server, { name: "refusing", group: "Old", port: await freePort() });
      await backend.saveHost(server, { name: "switch", protocol: "telnet" });
    },
  });
  await ui.press("Control+Shift+B");
  await ui.click("全选");
  await ui.fill("批量命令", "echo no reboot needed");
  await ui.click("并发执行 (3台)");
  await ui.click("确认执行高危命令 (3台)");
  await ui.waitForText("执行中 (2/3)");
  await ui.click("信任并继续");
  await ui.waitForText("批量巡检完成：成功 2/3 台");
  await ui.waitForText(
    /web-1.*复用会话.*no reboot needed.*web-2.*no reboot needed.*refusing.*Error: .*refused/s,
    "[role=dialog] ul",
  );

  await ui.fill("批量命令", "typed since");
  const report = join(ui.home, "report.md");
  await ui.click("导出 Markdown");
  await ui.answerPicker(report);
  await ui.waitForText("已导出巡检报告");
  expect(readFileSync(report, "utf8")).toContain("- 命令: `echo no reboot needed`\n- 总计: 3 台 · 成功: 2 · 失败: 1");
});
