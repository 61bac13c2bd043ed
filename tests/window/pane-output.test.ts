// What a pane shows when its output is interrupted, carries a transfer's header or trips a costly rule.
import { expect, test } from "vitest";
import { waitFor, writeFiles } from "../support";
import { openWindow, Workspace } from "../support/screen";

const zrqinit = "rz\r**\x18B00000000000000\r\x8a\x11";
const zrinit = "**\x18B0100000023be50\r\x8a\x11";

test("a connection lost under a flood says so after the last output, on lines of its own", async () => {
  const workspace = await Workspace.open(openWindow, { settings: { autoReconnect: false } });
  const { ui, server } = workspace;
  // Long lines without an end, so that the output is cut in the middle of one.
  const line = (index: number) => `row ${index} ${"x".repeat(150)} `;
  writeFiles(server.home, { flood: Array.from({ length: 120_000 }, (_, index) => line(index)).join("") });
  await ui.type("cat flood\n");
  await workspace.waitForText(/row \d{4,}/);
  await server.kill();
  await workspace.waitForText(/\n\[Tessaron\] 会话已结束 \(.*\)\n\[Tessaron\] 点击窗格顶部的「重连」重新连接\n*$/);
  // Nothing that arrived before it is drawn after it.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  expect(await workspace.text()).toMatch(/\n\[Tessaron\] 点击窗格顶部的「重连」重新连接\n*$/);
  for (const theme of ["light", "obsidian"]) {
    await ui.waitFor({ css: `html[data-theme=${theme}]` });
    await ui.screenshot(`flood-lost-${theme}`);
    await ui.click("Theme (");
  }
});

test("a transfer's header in ordinary output answers nothing and keeps no key, and a cancelled picker gives the pane back", async () => {
  const workspace = await Workspace.open(openWindow);
  const { ui, server } = workspace;
  writeFiles(server.home, { "sends.txt": `before ${zrqinit}after\n`, "waits.txt": `before ${zrinit}after\n` });
  await ui.type("clear; cat sends.txt; cat waits.txt\n");
  await ui.type("echo typed-$((2+3))\n");
  await workspace.waitForText(/^typed-5$/m);
  // The headers show as the text they were, and nothing was typed for the shell to run.
  expect(await workspace.text()).not.toContain("command not found");
  expect(await ui.has("选择要发送的本地文件")).toBe(false);

  // A real receiver waits for a file: cancelling the picker ends it, and the next keys reach the shell.
  await ui.type("rz\n");
  await ui.answerPicker(null);
  await ui.waitForText("已取消 ZMODEM 上传");
  await ui.type("echo back-$((3+4))\n");
  await workspace.waitForText(/^back-7$/m);
  await ui.screenshot("zmodem-cancelled");
});

test("a header under a program that leaves its input unread is its own echo, and gives the pane back", async () => {
  const workspace = await Workspace.open(openWindow);
  const { ui, server } = workspace;
  // A log that is followed: the header stands alone, the terminal echoes the answer, and the log goes on.
  const octal = [...zrqinit].map((char) => `\\${char.charCodeAt(0).toString(8).padStart(3, "0")}`).join("");
  const follow = `printf '${octal}'; sleep 1\nfor i in 1 2 3 4 5 6; do echo tick-$i; sleep 1; done\n`;
  writeFiles(server.home, { "follow.sh": follow });
  await ui.type("clear; sh follow.sh\n");
  await workspace.waitForText("这不是 ZMODEM 传输，终端已恢复");
  await workspace.waitForText(/^tick-2$/m);
  await ui.type("echo typed-$((2+2))\n");
  await workspace.waitForText(/^typed-4$/m);
});

test("a receiver's keys are held with a word, and Ctrl+C ends the transfer at once", async () => {
  const workspace = await Workspace.open(openWindow);
  const { ui, server } = workspace;
  // A sender that does not get to send for a while: its file is a pipe that nobody writes yet.
  writeFiles(server.home, { "start.sh": "mkfifo pipe; (sleep 6; echo late > pipe) & sz pipe; echo sz-ended\n" });
  await ui.type("clear; sh start.sh\n");
  await workspace.waitForText("正在接收 ZMODEM 文件，按 Ctrl+C 取消");
  await ui.type("x");
  await workspace.waitForText("ZMODEM 传输进行中，输入未发送；按 Ctrl+C 取消传输");
  await ui.press("Control+c");
  await workspace.waitForText("已取消 ZMODEM 传输");
  // The sender reads the cancellation once its file opens, long after the pane was given back; what it sends then
  // stays off the screen, and the shell is back.
  await workspace.waitForText(/sz-ended\ntest\$ *\n*$/);
  expect(await workspace.text()).not.toMatch(/pipe\W*0 \d/);
  await ui.type("echo free-$((4+4))\n");
  await workspace.waitForText(/^free-8$/m);
});

test("a highlight rule that would backtrack without end is left out, and the output flows", async () => {
  const costly = { id: "costly", name: "costly", pattern: "(\\d|\\d)+$", color: "#ff0000" };
  // Short parts in a row that split a line between them in every way.
  const splitting = { id: "splitting", name: "splitting", pattern: `${"[\\s\\S]{0,15}".repeat(6)}!`, color: "#00ff00" };
  const rules = [costly, splitting].map((rule) => ({
    ...rule,
    background: null,
    bold: true,
    enabled: true,
    isRegex: true,
  }));
  const workspace = await Workspace.open(openWindow, { settings: { highlightEnabled: true, highlightRules: rules } });
  const { ui } = workspace;
  await ui.type(`clear; echo ${"1".repeat(40)}x; echo after-$((5+6))\n`);
  await workspace.waitForText(/^after-11$/m);
});

test("Ctrl+Shift+Tab goes to the tab before, and a replay takes the size it was recorded at", async () => {
  const workspace = await Workspace.open(openWindow);
  const { ui } = workspace;
  await ui.click({ css: "[role=tab]", text: "web-1" }, { button: "right" });
  await ui.click("复制会话 (Duplicate)");
  const selected = () =>
    ui.evaluate(() =>
      [...document.querySelectorAll("[role=tab]")].findIndex((tab) => tab.getAttribute("aria-selected") === "true"),
    );
  await waitFor(async () => (await selected()) === 1, "the second tab");
  await workspace.waitForText("test$");
  await ui.press("Control+Shift+Tab");
  await waitFor(async () => (await selected()) === 0, "the first tab again");
  await ui.press("Control+Tab");
  await waitFor(async () => (await selected()) === 1, "the second tab again");

  const wide = `${"a".repeat(48)}${"b".repeat(12)}`;
  const header = { version: 2, width: 48, height: 10, title: "narrow" };
  const events = [
    [0.1, "o", `${wide}\r\n`],
    [0.2, "r", "30x10"],
    [0.3, "o", `${"c".repeat(40)}\r\n`],
  ];
  writeFiles(ui.dataDir, {
    "recordings/narrow.cast": [header, ...events].map((line) => JSON.stringify(line)).join("\n"),
  });
  await ui.click("会话录像与审计回放 (Asciicast v2)");
  await ui.click({ css: "[role=dialog] li button", text: "narrow" });
  const player = "[role=dialog] .xterm-rows";
  // Drawn at 48 columns, then narrowed to 30 as the recorded terminal was, which wraps the first line again.
  await ui.waitForText(/^a{30}\na{18}b{12}\nc{30}\nc{10}\n/, player);
  for (const theme of ["light", "obsidian"]) {
    await ui.screenshot(`replay-narrow-${theme}`);
    await ui.press("Escape");
    await ui.click("Theme (");
    await ui.click("会话录像与审计回放 (Asciicast v2)");
    await ui.click({ css: "[role=dialog] li button", text: "narrow" });
  }
});

test("zen mode fills the screen, and Alt+Z leaves it from inside the terminal, as it says", async () => {
  const workspace = await Workspace.open(openWindow);
  const { ui } = workspace;
  const size = () => ui.evaluate(() => [window.innerWidth, window.innerHeight, screen.width, screen.height]);
  const [width] = await size();
  await workspace.focus(0);
  await ui.press("Alt+Shift+Z");
  await ui.waitForText("已进入全屏专注模式 (Alt+Z 还原)");
  await waitFor(async () => {
    const [innerWidth, innerHeight, screenWidth, screenHeight] = await size();
    return innerWidth === screenWidth && innerHeight === screenHeight;
  }, "the window to fill the screen");
  await ui.screenshot("zen-full-screen");
  await ui.press("Alt+z");
  await ui.waitForText("已退出专注模式");
  await waitFor(async () => (await size())[0] === width, "the window's own size back");
  await ui.type("echo still-typing\n");
  await workspace.waitForText(/^still-typing$/m);
});
