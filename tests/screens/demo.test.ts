// The front end as static files, with no back end behind it. Any console error or page error fails a test.
import type { BrowserContextOptions, Page } from "playwright-core";
import { expect, test } from "vitest";
import { openDemo } from "../support/screen";

/** The page of someone who has been here before: consent given and the introduction seen. */
async function openSeasoned(options?: BrowserContextOptions) {
  const opened = await openDemo(options);
  const seasoned = JSON.stringify({ privacyConsentAccepted: true, onboardingCompleted: true });
  await opened.page.evaluate((settings) => localStorage.setItem("tessaron_web_settings_v1", settings), seasoned);
  await opened.page.reload();
  return opened;
}

async function startDemo(page: Page) {
  await page.getByText("启动演示服务器").click();
  await page.getByText("提示: 输入").waitFor();
}

async function openDemoSession(options?: BrowserContextOptions) {
  const opened = await openSeasoned(options);
  await startDemo(opened.page);
  return opened;
}

const rail = (page: Page, name: string) => page.getByRole("button", { name, exact: true }).click();

const terminalRow = (page: Page, text: string | RegExp) =>
  page.locator("[role=tabpanel]:not([hidden]) .xterm-rows > div", { hasText: text }).first().waitFor();

/** The percentages that a transfer's bar shows, watched at every frame until it is full. */
async function percentsUntilFull(page: Page, fileName: string): Promise<number[]> {
  const full = await page.waitForFunction(
    (name) => {
      const bars = document.querySelectorAll("[aria-label=传输队列] [role=progressbar]");
      const bar = [...bars].find((element) => element.getAttribute("aria-label") === name);
      const percent = Number(bar?.getAttribute("aria-valuenow") ?? Number.NaN);
      const watch = window as { shownPercents?: number[] };
      watch.shownPercents ??= [];
      if (!Number.isNaN(percent) && watch.shownPercents.at(-1) !== percent) watch.shownPercents.push(percent);
      return percent === 100 && watch.shownPercents;
    },
    fileName,
    { polling: "raf" },
  );
  return (await full.jsonValue()) || [];
}

test("the shell and the panels share one server, transfers progress and tunnels conflict", async () => {
  const { page } = await openDemoSession();
  await page.keyboard.type("touch from-shell\n");
  await page.getByTitle("刷新目录").click();
  await page.getByRole("treeitem").getByText("from-shell").click({ button: "right" });
  await page.getByText("下载到本地").click();
  await page.getByText("已加入下载队列").waitFor();
  const percents = await percentsUntilFull(page, "from-shell");
  expect(percents.filter((percent) => percent > 0 && percent < 100)).not.toEqual([]);
  expect(percents).toEqual(percents.toSorted((a, b) => a - b));
  await page.getByText("完成 · ").waitFor();

  await page.getByTitle("SSH 端口转发隧道").click();
  await page.getByText("创建本地转发 (-L)").click();
  await page.getByText("已启动本地转发").waitFor();
  await page.getByText("创建本地转发 (-L)").click();
  await page.getByText("已被占用").waitFor();
});

test("a saved host and the settings outlive the page, and the host needs the desktop to connect", async () => {
  const { page } = await openSeasoned();
  await page.getByTitle("新建 SSH / Telnet 主机连接 (Alt+N)").click();
  await page.getByLabel("显示名称").fill("web-9");
  await page.getByLabel("主机地址 / IP *").fill("web9.example");
  await page.getByLabel("用户名 *").fill("ops");
  await page.getByRole("button", { name: "保存主机" }).click();
  await page.getByText("已保存主机 web-9").waitFor();
  await page.getByTitle("Theme (light)").click();
  await page.getByTitle("Theme (obsidian)").waitFor();

  await page.reload();
  await page.getByTitle("Theme (obsidian)").waitFor();
  await page.locator("aside").getByText("web-9").dblclick();
  await page.getByText("Command connect_host requires desktop or HarmonyOS runtime").waitFor();
  await page.locator("aside").getByText("Demo Prod 01 (沙盒演示)").dblclick();
  await page.getByText("提示: 输入").waitFor();
});

test("the dashboard moves, a killed process stays gone, and the lists show their samples", async () => {
  const { page } = await openDemoSession();
  await rail(page, "服务器实时负载仪表盘");
  const firstCore = page.getByRole("progressbar", { name: "C0" });
  const nextReading = async () => {
    const before = await firstCore.getAttribute("aria-valuenow");
    await expect.poll(() => firstCore.getAttribute("aria-valuenow")).not.toBe(before);
  };
  await nextReading();

  const killButton = page.getByRole("button", { name: "结束进程 2410" });
  await killButton.click();
  await page.getByRole("button", { name: "确认", exact: true }).click();
  await page.getByText("已发送 SIGTERM 至进程 2410").waitFor();
  await nextReading();
  expect(await killButton.count()).toBe(0);

  const lists = page.getByRole("group", { name: "列表" });
  for (const [list, sample] of [
    ["Docker", "worker-cron"],
    ["服务", "backup-sync.service"],
    ["定时", "/usr/local/bin/health-check.sh"],
  ]) {
    await lists.getByRole("button", { name: list }).click();
    await page.getByText(sample).first().waitFor();
  }
});

test("cloud sync is imitated, the assistant answers offline, and the account needs the desktop", async () => {
  const { page } = await openDemoSession();
  await page.getByTitle("全局设置").click();
  await page.getByRole("tab", { name: "云同步 (E2EE)" }).click();
  for (const [button, answer] of [
    ["测试连接", "【Demo 模式】"],
    ["加密推送至云端", "【Demo 模拟推送】已端到端加密打包 2 主机 / 5 片段"],
    ["从云端拉取并合并", "【Demo 模拟拉取】已解密合并云端密库"],
  ]) {
    await page.getByRole("button", { name: button }).click();
    await page.locator("[role=dialog] pre", { hasText: answer }).waitFor();
  }
  await page.keyboard.press("Escape");

  await rail(page, "AI 运维助手 (Ctrl+I · 自然语言生成命令 / 诊断报错)");
  await page.getByPlaceholder(/^输入需求/).fill("upstream returned 502");
  await page.keyboard.press("Enter");
  await page.getByText(/^【Demo 离线诊断】/).waitFor();
  await page.getByText("tail -n 80 /var/log/nginx/error.log", { exact: true }).waitFor();

  await page.getByRole("button", { name: "意见反馈与官方回复" }).click();
  await page.getByLabel("用户名 / 邮箱").fill("me");
  await page.getByLabel("密码").fill("secret1");
  await page.getByRole("button", { name: "立即登录" }).click();
  await page.getByText("请在桌面客户端或鸿蒙客户端登录 Tessaron 通行证账号").waitFor();
  await page.getByText("注册新账号").click();
  await page.getByRole("button", { name: "注册并登录" }).click();
  await page.getByText("请在桌面客户端或鸿蒙客户端注册 Tessaron 通行证账号").waitFor();
});

/** One visit per screen, each ending on what the screen answers. The demo session is open throughout. */
const visits: [string, (page: Page, errors: string[]) => Promise<unknown>][] = [
  [
    "keys",
    async (page) => {
      await rail(page, "用户密钥管理 (生成 / ssh-copy-id 部署)");
      await page.getByText("生成密钥对", { exact: true }).click();
      await page.getByText("已生成 ssh-ed25519 密钥").waitFor();
      await page.getByText("部署到当前会话").first().click();
      await page.getByText("公钥部署至 demo-prod-01").waitFor();
    },
  ],
  [
    "batch",
    async (page) => {
      await rail(page, "多机批量执行 & 集群巡检台 (Ctrl+Shift+B)");
      await page.getByText("全选").click();
      await page.getByRole("button", { name: /^并发执行/ }).click();
      await page.getByText("批量巡检完成：成功 1/1 台").waitFor();
    },
  ],
  [
    "probe",
    async (page) => {
      await rail(page, "主机资产管理");
      await page.getByRole("button", { name: "TCP 批量探活与延迟检测" }).click();
      await page.getByText("TCP 连通探测完成：2/2 台主机在线").waitFor();
    },
  ],
  [
    "quick connect",
    async (page) => {
      await page.getByLabel("快速连接地址").fill("root@192.0.2.10:22");
      await page.getByRole("button", { name: "直连" }).click();
      await page.getByText("Command quick_connect requires desktop or HarmonyOS runtime").waitFor();
    },
  ],
  [
    "replay",
    async (page) => {
      await rail(page, "会话录像与审计回放 (Asciicast v2)");
      await page.getByText("暂无磁盘会话录像").waitFor();
    },
  ],
  [
    "MCP",
    async (page) => {
      await page.getByTitle("全局设置").click();
      await page.getByRole("tab", { name: "AI / MCP 接口" }).click();
      await page.getByRole("button", { name: "自检连通性 (Ping)" }).click();
      await page.getByText("MCP 协议引擎自检通过：15 个工具已就绪").waitFor();
      await page.getByText("MCP 协议自检连通性 (15 tools ready)").waitFor();
    },
  ],
  [
    "backup",
    async (page) => {
      await page.getByTitle("全局设置").click();
      await page.getByRole("tab", { name: "备份与迁移" }).click();
      await page.getByRole("button", { name: "生成 / 刷新预览" }).click();
      await page.getByText("# Exported by Tessaron SSH Workbench").waitFor();
    },
  ],
  [
    "about",
    async (page, errors) => {
      await page.getByTitle("关于与更新").click();
      await page.getByRole("button", { name: "导出脱敏诊断包" }).click();
      await page.getByText("已导出脱敏诊断报告").waitFor();
      await page.getByRole("button", { name: "检查更新" }).click();
      await page.getByText("检查更新失败：Invalid release payload").first().waitFor();
      // Chromium itself reports each request that reaches nobody: the maker's addresses are reserved names.
      await expect.poll(() => errors.length).toBe(2);
      expect(errors.splice(0)).toEqual(Array(2).fill("Failed to load resource: net::ERR_NAME_NOT_RESOLVED"));
    },
  ],
  [
    "palette",
    async (page) => {
      await page.keyboard.press("Control+K");
      await page.keyboard.type("docker");
      await page.getByRole("dialog").getByText("Docker 容器状态与资源").first().waitFor();
    },
  ],
  [
    "local shell",
    async (page) => {
      await page.getByTitle("打开默认本地终端 (PowerShell / Bash)").click();
      await terminalRow(page, "Command open_local_pane requires desktop or HarmonyOS runtime");
    },
  ],
  [
    "telnet",
    async (page) => {
      await rail(page, "主机资产管理");
      await page.locator("aside").getByText("Core Switch 01 (Telnet 演示)").dblclick();
      await terminalRow(page, "core-switch-01#");
      await page.keyboard.type("show interfaces\n");
      await terminalRow(page, "WARN link down");
    },
  ],
  [
    "the SFTP window",
    async (page) => {
      await rail(page, "SFTP 双栏文件传输工作区 (Alt+F)");
      await page.getByText("deploy-bundle.tar.gz", { exact: true }).waitFor();
      const opened = page.context().waitForEvent("page");
      await page.getByRole("button", { name: "独立窗口" }).click();
      const window = await opened;
      await window.getByRole("button", { name: "启动演示服务器" }).click();
      await window.getByText("docker-compose.yml", { exact: true }).last().waitFor();
      await window.close();
    },
  ],
];

test("every other screen of the demo answers, or says why it cannot", async () => {
  const { page, errors } = await openDemoSession();
  for (const [name, visit] of visits) {
    await visit(page, errors).catch((failure) => {
      throw new Error(`at ${name}: ${failure}`);
    });
    await page.keyboard.press("Escape");
  }
});

test("a phone gets the whole width for the terminal, a drawer and touch keys", async () => {
  const { page } = await openDemoSession({ viewport: { width: 390, height: 780 }, hasTouch: true, isMobile: true });
  expect((await page.locator("[data-pane-id]").boundingBox())?.width).toBeGreaterThan(300);
  expect((await page.getByTitle("全局设置").boundingBox())?.x).toBeLessThan(370);

  await page.keyboard.type("echo a");
  await page.getByTitle("下划线 _").dispatchEvent("click");
  await page.keyboard.type("b\n");
  await page.locator(".xterm-rows > div", { hasText: /^a_b\s*$/ }).waitFor();

  await page.getByTitle("展开 / 收起左侧边栏").tap();
  await page.getByRole("treeitem").getByText("docker-compose.yml").waitFor();
});
