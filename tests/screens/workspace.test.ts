import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { startSshd, tempDir, waitFor } from "../support";
import { openInChromium, Workspace } from "../support/screen";

test("a pane whose shell is refused shows why, and is disconnected", async () => {
  const server = await startSshd({ config: ["MaxSessions 0"] });
  const ui = await openInChromium({
    settings: { autoAcceptUnknownHostKey: true },
    prepare: (backend) => backend.saveHost(server, { name: "web-1" }),
  });
  await ui.click({ css: "main button", text: "web-1" });
  await new Workspace(ui, server).waitForText("[Tessaron] 打开终端失败: ");
  await ui.waitFor("一键重新连接终端");
});

test("a dangerous command goes to all sessions only after a second click", async () => {
  const workspace = await Workspace.open(openInChromium);
  const { ui, server } = workspace;
  await ui.click({ css: "[role=tab]", text: "web-1" }, { button: "right" });
  await ui.click("复制会话 (Duplicate)");
  await ui.click("全部会话 (2)");
  await ui.fill("待发送的命令", "rm -fr nothing; echo ran >> log\n");
  await ui.waitFor("确认广播高危命令至 2 个会话");
  await ui.press("Enter");
  const log = join(server.home, "log");
  expect(existsSync(log)).toBe(false);
  await ui.click("确认广播高危命令至 2 个会话");
  await waitFor(() => existsSync(log) && readFileSync(log, "utf8") === "ran\nran\n");

  await ui.click("待发送的命令");
  await ui.press("ArrowUp");
  expect(await ui.page.getByLabel("待发送的命令").inputValue()).toBe("rm -fr nothing; echo ran >> log");
});

test("a background tab rings, is renamed, and ends its session when closed", async () => {
  const { ui, server } = await Workspace.open(openInChromium);
  await ui.type("mkfifo bell && cat bell\n");
  await waitFor(() => existsSync(join(server.home, "bell")));
  await ui.click("一键启动交互式演示服务器");
  await server.exec("printf '\\a' > ~/bell");
  await ui.waitFor("后台终端收到响铃 (BEL)");

  for (const [title, key] of [
    ["kept", "Enter"],
    ["dropped", "Escape"],
  ]) {
    await ui.click({ css: "[role=tab]" }, { button: "right" });
    await ui.click("重命名标签");
    await ui.waitFor("标签名称");
    await ui.type(title);
    await ui.press(key);
    await ui.waitFor({ css: "[role=tab]", text: "kept" });
  }
  await ui.click("关闭标签页");
  await expect.poll(() => ui.backend.invoke("list_active_ssh_sessions")).toEqual([]);
});

test("editing a snippet keeps the fields that the editor does not show", async () => {
  const snippet = { id: "mine", title: "Mine", command: "true", shortcut: "F9", tags: ["kept"] };
  const ui = await openInChromium({ prepare: (backend) => backend.invoke("upsert_snippet", { snippet }) });
  await ui.fill("搜索片段", "Mine");
  await ui.click({ css: "aside li code" });
  await ui.click("编辑片段");
  await ui.fill("片段名称 *", " Renamed \n");
  await ui.waitForText("片段「Renamed」已保存");
  expect(await ui.backend.invoke("list_snippets")).toContainEqual(
    expect.objectContaining({ ...snippet, title: "Renamed" }),
  );
});

test("the audit log is exported as plain text, and a selection is copied", async () => {
  const workspace = await Workspace.open(openInChromium);
  const { ui } = workspace;
  await workspace.control("开启会话审计日志录制");
  await ui.type("clear; printf '\\e[31mred\\e[m%s\\n' dish\n");
  await workspace.waitForText(/^reddish/);
  const path = join(tempDir("export"), "pane.log");
  await workspace.control("导出会话审计日志");
  await ui.answerPicker(path);
  await ui.waitForText("已导出审计日志");
  expect(readFileSync(path, "utf8")).toMatch(/^\n=== Tessaron Session Audit Started: .*\n.*\nreddish\n/);

  await ui.page.locator(".xterm-screen").dblclick({ position: { x: 12, y: 8 } });
  await expect.poll(() => ui.readClipboard()).toBe("reddish");
  await ui.click("查找");
  await ui.waitFor("1/1");
});

test("in a narrow window the side panel is a drawer that gives way to a new tab", async () => {
  const ui = await openInChromium({ viewport: { width: 899, height: 700 } });
  const drawer = { css: "[aria-label=收起左侧边栏]" };
  await ui.click("主机资产管理");
  await ui.waitFor(drawer);
  await ui.click("一键启动交互式演示服务器");
  await ui.waitForGone(drawer);
  await ui.click("主机资产管理");
  await ui.waitFor(drawer);
  await ui.page.setViewportSize({ width: 900, height: 700 });
  await ui.waitForGone(drawer);
});

test("snippets go out to a file and come back from one beside those still there; a damaged file changes nothing", async () => {
  const snippet = { id: "backup", title: "Backup", command: "tar czf /tmp/b.tgz ~", category: "Ops", description: "" };
  const ui = await openInChromium({ prepare: (backend) => backend.invoke("upsert_snippet", { snippet }) });
  const folder = tempDir("snippets");
  await ui.click("导出 JSON 命令片段");
  await ui.answerPicker(join(folder, "snippets.json"));
  await ui.waitForText("已导出命令片段");
  const exported = JSON.parse(readFileSync(join(folder, "snippets.json"), "utf8"));
  expect(exported).toContainEqual(expect.objectContaining(snippet));

  await ui.backend.invoke("delete_snippet", { snippetId: "backup" });
  writeFileSync(join(folder, "damaged.json"), "[{");
  const importFile = async (name: string) => {
    const chooser = ui.page.waitForEvent("filechooser");
    await ui.click("导入 JSON 命令片段");
    await (await chooser).setFiles(join(folder, name));
  };
  await importFile("damaged.json");
  await ui.waitForText("导入失败");
  expect(await ui.backend.invoke("list_snippets")).toHaveLength(exported.length - 1);

  await importFile("snippets.json");
  // The panel still counted the deleted one.
  await ui.waitForText(`已导入并合并命令片段 (当前共 ${exported.length} 条)`);
  await ui.fill("搜索片段", "Backup");
  await ui.waitFor({ css: "aside li", text: "Backup" });
  expect(await ui.backend.invoke("list_snippets")).toEqual(exported);
});

test("dragging the gutter between two panes resizes both terminals", async () => {
  const workspace = await Workspace.open(openInChromium);
  const { ui } = workspace;
  await workspace.split("左右分屏");
  let asked = 0;
  const columns = async (pane: number) => {
    await workspace.focus(pane);
    await ui.type(`clear; echo ${++asked}-$(tput cols)\n`);
    await workspace.waitForText(new RegExp(`^${asked}-\\d+\\n`), pane);
    return Number((await workspace.text(pane)).split(/[-\n]/)[1]);
  };
  const [left, right] = [await columns(0), await columns(1)];
  const gutter = ui.page.locator("[role=tabpanel]:not([hidden]) .split-gutter-h");
  const box = await gutter.boundingBox();
  const split = await gutter.locator("..").boundingBox();
  if (!box || !split) throw new Error("no gutter");
  await ui.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await ui.page.mouse.down();
  await ui.page.mouse.move(split.x + split.width / 4, box.y + box.height / 2, { steps: 5 });
  await ui.page.mouse.up();

  const [narrower, wider] = [await columns(0), await columns(1)];
  expect(narrower).toBeLessThan(left * 0.6);
  expect(wider).toBeGreaterThan(right * 1.3);
  // The terminals share the width as they did, less what the gutter takes.
  expect(Math.abs(narrower + wider - (left + right))).toBeLessThanOrEqual(2);
});
