import { expect, test } from "vitest";
import { startSshd, waitFor } from "../support";
import { openAiDelta, startAiService } from "../support/ai-service";
import { MakerServices, servicePaths } from "../support/maker-services";
import { type ChromiumScreen, openInChromium } from "../support/screen";
import { locate } from "../support/screen/locate";
import type { ScreenOptions } from "../support/screen/screen";

/** The smallest the window can be made. */
const viewport = { width: 1024, height: 680 };

/** Runs in the page: text that runs out of its box, content that spills out of its panel, and controls out of reach. */
function faults(): string[] {
  const found: string[] = [];
  const nameOf = (element: Element) =>
    `<${element.tagName.toLowerCase()}> "${(element.textContent ?? "").replace(/\s+/g, " ").trim().slice(0, 40)}"`;
  const scrolls = (element: Element) => /auto|scroll/.test(getComputedStyle(element).overflow);
  for (const element of document.querySelectorAll("body *")) {
    const box = element.getBoundingClientRect();
    // Terminals draw their own rows; labels for screen readers are a pixel wide.
    if (element.closest(".xterm, svg") || !element.checkVisibility() || box.width <= 2 || box.height <= 2) continue;
    const style = getComputedStyle(element);
    const hasText = [...element.childNodes].some(
      (node) => node.nodeType === Node.TEXT_NODE && node.textContent?.trim(),
    );
    if (hasText && style.textOverflow !== "ellipsis" && element.scrollWidth > element.clientWidth + 1)
      found.push(`text runs out of ${nameOf(element)}`);
    if (style.display === "flex" && style.overflowY === "visible" && element.scrollHeight > element.clientHeight + 4)
      found.push(`content spills out of ${nameOf(element)}`);
    const outside = box.left < 0 || box.top < 0 || box.right > innerWidth || box.bottom > innerHeight;
    let inScroller = false;
    for (let parent = element.parentElement; parent && !inScroller; parent = parent.parentElement)
      inScroller = scrolls(parent);
    if (element.matches("button, input, select, textarea") && outside && !inScroller)
      found.push(`out of reach: ${nameOf(element)}`);
  }
  return found;
}

async function openDemo(ui: ChromiumScreen) {
  await ui.click("一键启动交互式演示服务器 (终端 + SFTP + 监控)");
  await ui.waitForText("ops@demo-prod-01");
}

const screens: [string, ScreenOptions, (ui: ChromiumScreen) => Promise<unknown>][] = [
  [
    "the welcome page in English beside the assistant",
    { settings: { locale: "en-US" } },
    (ui) => ui.press("Control+Shift+I").then(() => ui.waitFor({ css: "aside textarea" })),
  ],
  ["the settings in English", { settings: { locale: "en-US" } }, (ui) => ui.click("Settings")],
  ["the host editor", {}, (ui) => ui.press("Control+Shift+T").then(() => ui.waitFor({ css: "[role=dialog] form" }))],
  [
    "the two-pane SFTP tab beside the file tree and the dashboard",
    { settings: { theme: "amber" } },
    async (ui) => {
      await openDemo(ui);
      await ui.click("SFTP 远程目录树 (支持拖拽上传下载)");
      await ui.click({ css: "[aria-label=服务器负载仪表盘] > button" });
      await ui.waitForText("CPU 实时负载");
      await ui.click("打开 SFTP 双栏文件传输工作区 (Alt+F)");
      await ui.waitForText("docker-compose.yml", "[role=tabpanel]:not([hidden])");
    },
  ],
];

test.each(screens)("at the least size nothing is cut off or out of reach in %s", async (_, options, open) => {
  const ui = await openInChromium({ ...options, viewport });
  await open(ui);
  expect(await ui.evaluate(faults)).toEqual([]);
});

/** Runs in the page: how wide the session picker and the path bars are, and whether each bar shows the end of its path. */
function sftpTabRoom() {
  const shown = document.querySelector("[role=tabpanel]:not([hidden])");
  const picker = [...(shown?.querySelectorAll("select") ?? [])].find(
    (select) => select.labels[0]?.textContent === "SFTP 会话",
  );
  const paths = [
    ...document.querySelectorAll("[role=tabpanel]:not([hidden]) nav:is([aria-label=本地路径], [aria-label=远端路径])"),
  ];
  const pathRoom = (bar: Element) => {
    const [box, last] = [
      bar.getBoundingClientRect(),
      [...bar.querySelectorAll("button")].at(-1)?.getBoundingClientRect(),
    ];
    return { width: box.width, endShown: last !== undefined && last.right <= box.right };
  };
  return { picker: picker?.getBoundingClientRect().width ?? 0, paths: paths.map(pathRoom) };
}

test("at the least size the two-pane SFTP tab beside both drawers keeps its session and paths readable", async () => {
  const ui = await openInChromium({ viewport });
  await openDemo(ui);
  await ui.click("SFTP 远程目录树 (支持拖拽上传下载)");
  await ui.click("打开 SFTP 双栏文件传输工作区 (Alt+F)");
  await ui.waitForText("docker-compose.yml", "[role=tabpanel]:not([hidden])");
  const room = await ui.evaluate(sftpTabRoom);
  expect(room.picker).toBeGreaterThanOrEqual(160);
  const readable = { width: expect.toSatisfy((width: number) => width >= 96), endShown: true };
  expect(room.paths).toEqual([readable, readable]);
});

test("a dialog's backdrop covers the window buttons like the rest of the window", async () => {
  const ui = await openInChromium({ viewport });
  await ui.click("会话录像与审计回放 (Asciicast v2)");
  await ui.waitFor("刷新列表");
  expect(await ui.evaluate(locate, "最小化", false)).toMatchObject({ usable: false });
});

/** Runs in the page: whether the newest toast lies over an element that must stay in sight. */
function toastCovers(keptCss: string): boolean {
  const toast = document.querySelector("[data-sonner-toast][data-front=true]")?.getBoundingClientRect();
  if (!toast) throw new Error("no toast");
  return [...document.querySelectorAll(keptCss)].some((element) => {
    const kept = element.getBoundingClientRect();
    return toast.left < kept.right && kept.left < toast.right && toast.top < kept.bottom && kept.top < toast.bottom;
  });
}

async function connectToUnknownHost(ui: ChromiumScreen) {
  const { login } = await startSshd();
  await ui.click("主机资产管理");
  await ui.fill("快速连接地址", `${login.username}@${login.host}:${login.port}`);
  await ui.click("直连");
  await ui.waitFor("信任并继续");
}

/** Has the assistant propose one risky command below a long answer, and asks to run it. */
async function armRiskyCommand(ui: ChromiumScreen) {
  const service = await startAiService();
  // The update notice would stand over the question box.
  await ui.click("关闭更新提示");
  await ui.press("Control+Shift+I");
  await ui.click("配置模型与 API Key (BYOK)");
  await ui.fill("API Base URL", service.url);
  await ui.fill("API Key", "test-key");
  await ui.click("保存配置");
  // Until the save is told, the settings may not hold the service; the toast then slides over the question field.
  await ui.waitForText("AI 模型配置已安全保存");
  await ui.waitForGone("AI 模型配置已安全保存");
  await ui.fill("向 AI 提问", "clean up");
  await ui.press("Enter");
  const reasons = Array.from({ length: 12 }, (_, line) => `Reason ${line} to clean up.`).join("\n");
  (await service.nextCall())
    .stream(openAiDelta(`${reasons}\n\n\`\`\`sh\nrm -rf /var/log/old\n\`\`\`\n`), "data: [DONE]\n\n")
    .end();
  await ui.click({ css: "[aria-label=建议命令] button", text: "执行" });
}

/** What must stay in sight, and how the toast comes while it is shown. */
const keptInSight: [string, string, (ui: ChromiumScreen) => Promise<unknown>][] = [
  ["the compose bar", "[aria-label=编排栏]", openDemo],
  [
    "the assistant's question box",
    "[aria-label='AI 运维助手'] textarea",
    (ui) => ui.press("Control+Shift+I").then(() => openDemo(ui)),
  ],
  ["the update notice", "[role=status]", (ui) => ui.waitForText("v90.0.0 已发布").then(() => openDemo(ui))],
  ["a small dialog", "[role=dialog]", (ui) => openDemo(ui).then(() => connectToUnknownHost(ui))],
  ["the command that the warning asks to confirm", "[aria-label=建议命令]", armRiskyCommand],
];

test.each(keptInSight)("a toast leaves %s in sight", async (_, keptCss, showToast) => {
  const services = await MakerServices.start();
  services.overrides[servicePaths.manifest] = { body: { version: "90.0.0", notes: "", assets: [] } };
  const ui = await openInChromium({ viewport, settings: { checkUpdates: true }, services: services.origin });
  await showToast(ui);
  // The toast slides in; only where it comes to rest counts.
  const atRest = () =>
    document.querySelector("[data-sonner-toast][data-front=true][data-mounted=true]") !== null &&
    !document.body.getAnimations({ subtree: true }).some((animation) => animation instanceof CSSTransition);
  await waitFor(() => ui.evaluate(atRest), "a toast at rest");
  expect(await ui.evaluate(toastCovers, keptCss)).toBe(false);
});
