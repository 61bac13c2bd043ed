import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { type Json, waitFor, writeFiles } from "../support";
import { openWindow, Workspace } from "../support/screen";
import { locate } from "../support/screen/locate";

test("full-screen programs draw across the whole pane and give the shell's screen back", async () => {
  const workspace = await Workspace.open(openWindow);
  const { ui, server } = workspace;
  writeFiles(server.home, { "notes.txt": Array.from({ length: 200 }, (_, index) => `line ${index + 1}\n`).join("") });
  await ui.type("echo before-$((6*7))\n");
  await workspace.waitForText("before-42");
  const rows = (await workspace.text()).split("\n").length;

  await ui.type("less notes.txt\n");
  await workspace.waitForText(new RegExp(`^line 1\\n[\\s\\S]*\\nline ${rows - 1}\\nnotes.txt$`));
  await ui.type("G");
  await workspace.waitForText(/line 200\n\(END\)$/);
  await ui.type("q");
  await workspace.waitForText("before-42");

  await ui.type("vim -u NONE -N -n -i NONE new.txt\n");
  await workspace.waitForText(new RegExp(`^(\\n~){${rows - 2}}\\n"new.txt"`));
  await ui.type("ihello");
  await ui.press("Escape");
  await workspace.waitForText(/^hello\n[\s\S]*~\n$/);
  await ui.type(":wq\n");
  await workspace.waitForText("before-42");
  expect(readFileSync(join(server.home, "new.txt"), "utf8")).toBe("hello\n");

  await ui.type("top\n");
  await workspace.waitForText(/^top - .*\nTasks:[\s\S]*PID USER/);
  await ui.type("q");
  await workspace.waitForText(/test\$\n*$/);
});

test("splitting, maximising and switching tabs keep each terminal's contents and size", async () => {
  const workspace = await Workspace.open(openWindow);
  const { ui } = workspace;
  await ui.type("echo left-$((1+1))\n");
  await workspace.split("左右分屏");
  await ui.type("echo right-$((1+2))\n");
  await workspace.waitForText("right-3", 1);
  await workspace.split("上下分屏", 1);
  await ui.type("echo rows=$(tput lines)\n");
  await workspace.waitForText(`rows=${(await workspace.text(2)).split("\n").length}\n`, 2);

  await workspace.control("最大化当前窗格", 1);
  await workspace.waitForText("right-3");
  await ui.type("echo rows=$(tput lines)\n");
  await workspace.waitForText(`rows=${(await workspace.text()).split("\n").length}\n`);
  await workspace.control("还原分屏");

  await ui.click({ css: "[role=tab]", text: "web-1" }, { button: "right" });
  await ui.click("复制会话 (Duplicate)");
  await expect.poll(() => workspace.texts()).toEqual([expect.stringMatching(/test\$\n*$/)]);
  await ui.press("Alt+1");
  await expect
    .poll(() => workspace.texts())
    .toEqual(["left-2", "right-3", "rows="].map((text) => expect.stringContaining(text)));
  await ui.type("echo still-$((2+2))\n");
  await workspace.waitForText("still-4", 1);
});

test("broadcast reaches every pane but a locked one, and leaves the terminal's own replies out", async () => {
  const workspace = await Workspace.open(openWindow);
  const { ui } = workspace;
  await workspace.split("左右分屏");
  await workspace.split("上下分屏", 1);
  await ui.press("Alt+Shift+L");
  await ui.waitFor("LOCKED");
  await ui.click("集群广播输入");
  await ui.type("typed-while-locked");
  await workspace.focus(0);
  await ui.type("clear; printf '\\e[6n'; read -sd R; echo all-$((3+4))\n");
  for (const pane of [0, 1]) await workspace.waitForText(/^all-7\ntest\$\n*$/, pane);

  await workspace.control("解除输入锁定", 2);
  await ui.type("echo end\n");
  await workspace.waitForText(/test\$ echo end\nend\ntest\$\n*$/, 2);
  expect(await workspace.text(2)).not.toMatch(/typed|all-/);
  await workspace.waitForText(/^all-7\ntest\$ echo end\nend\n/, 1);
});

test("a pane's output, UTF-8 or not, reaches a listener of bytes and one of text alike, and its end after it", async () => {
  const { ui } = await Workspace.open(openWindow);
  const heard = await ui.evaluate(async () => {
    const bridge = (window as Json).__TESSARON__;
    const [{ sessionId }] = await bridge.invoke("list_active_ssh_sessions");
    const [asBytes, asText, kinds] = [[] as number[], [] as number[], new Set<string>()];
    const fromBase64 = (text: string) => (Uint8Array as Json).fromBase64(text);
    const ended = new Promise((resolve) => {
      bridge.listen("terminal-data", ({ paneId, dataB64 }: Json) => {
        if (paneId === "probe") asBytes.push(...fromBase64(dataB64));
      });
      bridge.listen(
        "terminal-data",
        ({ paneId, dataB64, text, size }: Json) => {
          if (paneId !== "probe") return;
          kinds.add(text === undefined ? "bytes" : "text");
          const bytes = text === undefined ? fromBase64(dataB64) : new TextEncoder().encode(text);
          if (text !== undefined && bytes.length !== size) kinds.add("wrong size");
          asText.push(...bytes);
        },
        { takesText: true },
      );
      bridge.listen("terminal-closed", ({ paneId }: Json) => paneId === "probe" && resolve(asBytes.length));
    });
    await bridge.invoke("open_shell_pane", { sessionId, paneId: "probe", cols: 80, rows: 24 });
    const script = "stty -echo; sleep 0.5; printf 'a\\377b\\0c'; sleep 0.5; printf '中文%.0s' $(seq 9000); exit\n";
    await bridge.invoke("write_shell_pane", { paneId: "probe", data: script });
    const lengthAtEnd = await ended;
    return { asBytes, asText, kinds: [...kinds], complete: lengthAtEnd === asBytes.length };
  });
  const received = Buffer.from(heard.asBytes);
  expect(received.includes(Buffer.from("a\xffb\0c", "latin1"))).toBe(true);
  expect(received.includes(Buffer.from("中文".repeat(9000)))).toBe(true);
  expect(heard).toMatchObject({ asText: heard.asBytes, complete: true });
  expect(heard.kinds.sort()).toEqual(["bytes", "text"]);
});

test("a GBK pane shows a character split across two reads, and encodes every kind of input", async () => {
  const workspace = await Workspace.open(openWindow, { host: { encoding: "gbk" } });
  const { ui } = workspace;
  await ui.type("clear; printf '<\\xd6'; read -sn1; printf '\\xd0>\\n'; od -An -tx1\n");
  await workspace.waitForText(/^<\n/);
  await ui.type("x");
  await workspace.waitForText("<中>");

  await ui.select("切换终端字符编码", "Big5");
  await ui.writeClipboard("中");
  await ui.press("Control+Shift+V");
  await workspace.waitForText("<中>\n中");
  await ui.click("待发送的命令");
  await ui.press("Control+v");
  await ui.press("Enter");
  await workspace.waitForText("中中");
  await workspace.focus(0);
  await ui.press("Control+d");
  await workspace.waitForText("a4 a4 a4 a4 0a");
});

test("search, paste confirmation, the compose bar, snippets and the palette work from the keyboard", async () => {
  const snippet = { title: "Greet", command: "echo {{greeting:hello}}-{{name}}" };
  const workspace = await Workspace.open(openWindow, { prepare: (app) => app.invoke("upsert_snippet", { snippet }) });
  const { ui, server } = workspace;

  await ui.type("clear; echo {a,b,c}-needle NEEDLE\n");
  await workspace.waitForText("c-needle");
  await ui.press("Control+f");
  await ui.waitFor("查找关键词");
  await ui.type("needle\n");
  await ui.waitFor("2/4");
  await ui.click("区分大小写");
  await ui.waitForText(/\d\/3/, "search");
  await ui.press("Escape");
  await ui.waitForGone("查找关键词");

  await ui.writeClipboard("touch one\rtouch two");
  await ui.press("Control+Shift+V");
  await ui.waitForText("检测到剪贴板包含 2 行内容");
  await ui.click("取消");
  await ui.press("Shift+Insert");
  await ui.click("单行发送");
  await workspace.waitForText("test$ touch one touch two");
  expect(existsSync(join(server.home, "one"))).toBe(false);
  await ui.press("Enter");
  await waitFor(() => existsSync(join(server.home, "touch")));

  await ui.press("Control+Shift+V");
  await ui.click("确认粘贴");
  await workspace.waitForText(/test\$ touch one\n(test\$ )?touch two/);
  await ui.press("Control+c");
  await workspace.waitForText(/test\$\n*$/);

  await ui.fill("待发送的命令", "echo composed-$((2*4))\n");
  await workspace.waitForText("composed-8");

  await workspace.focus(0);
  await ui.press("Control+Shift+P");
  await ui.waitFor("搜索 SSH 主机");
  await ui.type("greet\n");
  await ui.waitFor("填写命令参数 · Greet");
  await ui.fill("name", "world\n");
  await workspace.waitForText(/^hello-world$/m);
  await ui.type("echo focus-$((4+5))\n");
  await workspace.waitForText("focus-9");
});

test("keys that are no shortcut inside a terminal reach the remote program", async () => {
  const workspace = await Workspace.open(openWindow);
  const { ui } = workspace;
  await ui.type("clear; stty raw; printf 'ready '; head -c 8 | od -An -tx1\n");
  await workspace.waitForText(/^ready/);
  for (const chord of ["Control+k", "Control+i", "Alt+f", "Control+Shift+C", "Alt+l", "Alt+3"]) await ui.press(chord);
  await workspace.waitForText("0b 09 1b 66 1b 6c 1b 33");
});

test("a server that is killed and started again is reconnected, with the old output kept", async () => {
  const workspace = await Workspace.open(openWindow, { settings: { autoReconnect: true } });
  const { ui, server } = workspace;
  await ui.type("echo old-$((5+5)); less /etc/passwd\n");
  await workspace.waitForText("root:");
  await server.kill();
  await ui.waitForText("重连失败");
  await server.restart();
  await workspace.waitForText(/old-10\n[\s\S]*\[Tessaron\] Reconnecting session\.\.\.\n(.*\n)?test\$/);

  await workspace.control("重新连接当前窗格");
  await workspace.waitForText(/(Reconnecting session\.\.\.\n(.*\n)?test\$[\s\S]*){2}/);
  await ui.type("echo new-$((6+6))\n");
  await workspace.waitForText("new-12");
  expect(await ui.has("一键重新连接终端")).toBe(false);
  expect(await ui.backend.invoke("list_active_ssh_sessions")).toHaveLength(1);
});

test("a lost connection says so in the pane when typed into, and the bars drop their figures", async () => {
  // Thresholds that every server passes, so that the alerts show.
  const settings = { autoReconnect: false, alertCpuThreshold: 0, alertMemThreshold: 0, alertDiskThreshold: 0 };
  const workspace = await Workspace.open(openWindow, { settings });
  const { ui, server } = workspace;
  await ui.click("负载仪表盘");
  await ui.waitForText(/\d+ ms/, "footer");
  await ui.waitForText(/CPU\s*[\d.]+%/, "[aria-label=服务器负载仪表盘]");
  await ui.waitForText("CPU高/内存高/磁盘满", "[aria-label=服务器负载仪表盘]");
  // Between its refreshes the dashboard draws nothing: an endless animation there took more than a processor.
  const animated = () => {
    const dashboard = document.querySelector("[aria-label=服务器负载仪表盘]");
    return document.getAnimations().filter(({ effect }) => dashboard?.contains((effect as KeyframeEffect).target))
      .length;
  };
  expect(await ui.evaluate(animated)).toBe(0);

  await server.kill();
  await workspace.waitForText(
    /\[Tessaron\] 会话已结束 \(SSH connection lost[\s\S]*\n\[Tessaron\] 点击窗格顶部的「重连」重新连接\n*$/,
  );
  await workspace.focus(0);
  await ui.type("echo gone\n");
  await workspace.waitForText(/\[Tessaron\] 连接已断开，输入未发送\n\[Tessaron\] 点击窗格顶部的「重连」重新连接\n*$/);
  expect(await workspace.text()).not.toContain("echo gone");
  for (const theme of ["light", "obsidian"]) {
    await ui.waitFor({ css: `html[data-theme=${theme}]` });
    await ui.screenshot(`lost-session-${theme}`);
    await ui.click("Theme (");
  }
  await ui.waitForText("连接已断开，负载数据停止更新", "[aria-label=服务器负载仪表盘]");
  expect(await ui.text("footer")).not.toMatch(/\d+ ms/);
  expect(await ui.text("[aria-label=服务器负载仪表盘]")).not.toMatch(/CPU\s*[\d.]+%/);

  await server.restart();
  await workspace.control("重连");
  await workspace.waitForText(/Reconnecting session\.\.\.\n(.*\n)?test\$ *\n*$/);
  await ui.type("echo back-$((3+4))\n");
  await workspace.waitForText("back-7");
});

test("links open on Ctrl+click only, through the program, and an embedded one once its target is confirmed", async () => {
  // A click on a busy machine may select a word, and the selection's toolbar would cover the next link.
  const workspace = await Workspace.open(openWindow, { settings: { selectionToolbarEnabled: false } });
  const { ui, server } = workspace;
  const embedded = (target: string, text: string) => `\x1b]8;;${target}\x1b\\\x1b[32m${text}\x1b[0m\x1b]8;;\x1b\\`;
  const lines = [
    embedded("https://example.com/real", "docs-here"),
    "\x1b[33mhttps://plain.example/x\x1b[0m",
    embedded("javascript:alert(1)", "bad-link"),
    embedded("mailto:ops@example.com", "mail-us"),
    "write to mailto:plain@example.com.",
  ];
  writeFiles(server.home, { links: `${lines.join("\r\n")}\r\n` });
  await ui.type("clear; cat links\n");
  await workspace.waitForText("mail-us");
  // The terminal's rows lie under its own layers, so the pointer is put on the text and the link awaited there.
  const pointer = async (on: boolean) => ui.has({ css: ".xterm-cursor-pointer" }).then((has) => has === on);
  const hover = async ({ x, y }: { x: number; y: number }, onLink: boolean) => {
    // From another cell each time: the terminal looks for a link only where the pointer enters a cell.
    await ui.display.xdotool("mousemove", x - 12, y, "mousemove", x, y);
    return pointer(onLink);
  };
  const click = async (text: string, withControl = false) => {
    const away = await ui.onScreen({ x: 700, y: 600 });
    await waitFor(() => hover(away, false), "the pointer off the links");
    const spot = await ui.evaluate(locate, { css: ".xterm-rows span", text }, false);
    const on = await ui.onScreen(spot ?? { x: 0, y: 0 });
    await waitFor(() => hover(on, true), `the link ${text} under the pointer`);
    const press = () => ui.display.xdotool("click", 1);
    await (withControl ? ui.holding("Control", press) : press());
  };
  const ctrlClick = (text: string) => click(text, true);

  // A plain click belongs to focus and selection.
  await click("docs-here");
  await click("https://plain.example/x");
  expect(await ui.has({ css: "[role=dialog]" })).toBe(false);
  expect(ui.opened()).toEqual([]);

  await ctrlClick("https://plain.example/x");
  await waitFor(() => ui.opened().includes("https://plain.example/x"), "the plain address opened");
  await ctrlClick("docs-here");
  await ui.waitForText("https://example.com/real", "[role=dialog]");
  await ui.screenshot("terminal-link-confirmation");
  await ui.click("打开链接");
  await waitFor(() => ui.opened().includes("https://example.com/real"), "the embedded target opened");

  await ctrlClick("bad-link");
  await ui.waitForText("只能打开 http、https 和 mailto 地址");
  await ui.click("Theme (");
  await ui.waitFor({ css: "html[data-theme=obsidian]" });
  await ctrlClick("mail-us");
  await ui.waitForText("mailto:ops@example.com", "[role=dialog]");
  await ui.screenshot("terminal-link-confirmation-obsidian");
  await ui.click("打开链接");
  await waitFor(() => ui.opened().includes("mailto:ops@example.com"), "the mail address opened");
  // A plain mail address opens as a plain web address does, without the trailing full stop.
  await ctrlClick("mailto:plain@example.com");
  await waitFor(() => ui.opened().includes("mailto:plain@example.com"), "the plain mail address opened");
  expect(ui.opened().filter((address) => address.startsWith("javascript:"))).toEqual([]);
});
