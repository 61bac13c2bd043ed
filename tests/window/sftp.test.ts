// What a user does with remote files, from the side panel to the detached window.
import { createHash, randomBytes } from "node:crypto";
import {
  existsSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  symlinkSync,
  utimesSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { startSshd, tempDir, waitFor, writeFiles } from "../support";
import { openWindow, type Screen } from "../support/screen";

type Files = Parameters<typeof writeFiles>[1];

const LOCAL = "[aria-label=本地文件]";
const REMOTE = "[aria-label=远程服务器]";

const treeRow = (name: string) => ({ css: "[role=treeitem]", text: name });
const inside = (pane: string, text: string) => ({ css: `${pane} *`, text });
const row = (pane: string, name: string) => ({ css: `${pane} td span[title=${JSON.stringify(name)}]` });
const appears = (...path: string[]) => waitFor(() => existsSync(join(...path)), join(...path));
const shows = (ui: Screen, pane: string, folder: string) => ui.waitFor({ css: `${pane} nav[title="${folder}"]` });

async function chooseFromMenu(ui: Screen, target: Parameters<Screen["click"]>[0], item: string) {
  await ui.click(target, { button: "right" });
  await ui.click({ css: "[role=menuitem]", text: item });
}

/** Connects to a server with these files at home. The local pane starts in a folder with `localFiles`. */
async function connected(remoteFiles: Files, localFiles: Files = {}, settings = {}) {
  const server = await startSshd();
  const remote = writeFiles(server.home, remoteFiles);
  const local = writeFiles(tempDir("local"), localFiles);
  const ui = await openWindow({
    settings: { autoAcceptUnknownHostKey: true, defaultDownloadDir: local, ...settings },
    prepare: (backend) => backend.saveHost(server, { name: "web-1" }),
  });
  await ui.click("web-1");
  await ui.waitForText("test$");
  return { ui, server, local, remote };
}

test("names that look alike are two rows, each acting on its own file", async () => {
  const { ui, remote } = await connected({ "names/": "" });
  const named = (name: string) => Buffer.from(`${remote}/names/${name}`, "latin1");
  writeFileSync(named("caf\xe9"), "latin");
  writeFileSync(named("caf\xef\xbf\xbd"), "look-alike");

  await ui.click(treeRow("names"));
  const latin = { css: '[role=treeitem][aria-label="caf\\\\xE9"]' };
  await ui.waitFor({ css: '[role=treeitem][aria-label="caf\uFFFD"]' });
  await ui.screenshot("sftp-look-alike-names");
  await chooseFromMenu(ui, latin, "删除");
  await ui.click("确认删除");
  await ui.waitForGone(latin);
  const left = readdirSync(Buffer.from(`${remote}/names`), { encoding: "buffer" });
  expect(left.map((name) => name.toString("latin1"))).toEqual(["caf\xef\xbf\xbd"]);
});

test("names that differ only by blanks are told apart in the two-pane window, and act on their own file", async () => {
  const names = ["a b", "a\nb", "a\tb", "a\u00a0b", "a  b", " a b", "a b "];
  const { ui, remote } = await connected({ "blanks/": "" });
  for (const name of names) writeFileSync(join(remote, "blanks", name), name);
  await ui.click("SFTP 双栏");
  await ui.click(row(REMOTE, "blanks"), { count: 2 });
  const shown = ["a b", "a\\u{000A}b", "a\\u{0009}b", "a\\u{00A0}b", "a  b", "\\u{0020}a b", "a b\\u{0020}"];
  for (const name of shown) await ui.waitFor(row(REMOTE, name));
  await ui.screenshot("sftp-workspace-blanks");
  await chooseFromMenu(ui, row(REMOTE, "a\\u{0009}b"), "删除");
  await ui.click("确认删除");
  await ui.waitForGone(row(REMOTE, "a\\u{0009}b"));
  expect(readdirSync(join(remote, "blanks")).sort()).toEqual(names.filter((name) => name !== "a\tb").sort());
  await ui.click("Theme (");
  await ui.screenshot("sftp-workspace-blanks-obsidian");
});

test("the side panel browses, searches, edits and takes drops", async () => {
  const { ui, local, remote } = await connected(
    { "etc/app.conf": "port 80\r\nuser www\r\n", "-x/f": "", "bad\x03dir/": "", "invoice\u202egpj.sh": "" },
    { "dropped.txt": "dropped" },
  );
  const conf = join(remote, "etc/app.conf");
  // A name that turns its text around, or holds what draws nothing, shows those characters as their codes.
  await ui.waitFor(treeRow("invoice\\u{202E}gpj.sh"));

  await ui.click(treeRow("etc"));
  await chooseFromMenu(ui, treeRow("app.conf"), "权限修改");
  await ui.fill("八进制模式", "6900");
  await ui.click(inside("[aria-label='用户组 (Group)']", "读"));
  await ui.screenshot("sftp-permissions");
  await ui.click("应用权限");
  await ui.waitForText("权限已更新为 640");
  expect(statSync(conf).mode & 0o777).toBe(0o640);

  await ui.click("远程查找");
  await ui.click("搜索文件内容 (grep -rnI)");
  await ui.fill("grep 搜索文件内容...", "user www\n");
  await ui.click(`${conf}:2`);
  await ui.click({ css: "[role=dialog] textarea" });
  await ui.press("Control+End");
  await ui.press("Tab");
  await ui.type("gzip on\n");
  await ui.press("Escape");
  await ui.click("继续编辑");
  await ui.click("保存前 Diff");
  await ui.waitForText("+1 新增行");
  await ui.screenshot("sftp-diff");
  await ui.press("Control+s");
  await ui.waitForText("已保存");
  expect(readFileSync(conf, "utf8")).toBe("port 80\r\nuser www\r\n  gzip on\r\n");

  await ui.dropFiles([join(local, "dropped.txt")], treeRow("etc"));
  await ui.waitFor(treeRow("dropped.txt"));
  await ui.drag(treeRow("dropped.txt"), treeRow("-x"));
  await appears(remote, "-x/dropped.txt");
  await ui.drag(treeRow("app.conf"), "拖放远程文件至此下载");
  await appears(local, "app.conf");
  // The strip takes local files too, into the folder the panel shows.
  writeFiles(local, { "on-strip.txt": "strip" });
  await ui.dropFiles([join(local, "on-strip.txt")], "拖放远程文件至此下载");
  await ui.waitFor(treeRow("on-strip.txt"));

  await chooseFromMenu(ui, treeRow("-x"), "打包 .tar.gz");
  await ui.waitFor(treeRow("-x.tar.gz"));
  await chooseFromMenu(ui, treeRow("bad\\u{0003}dir"), "在终端中 cd 至此");
  await ui.waitForText("路径包含控制字符");
  await ui.screenshot("sftp-side-panel");
});

test("a folder of 10,000 entries stays usable", async () => {
  const names = Array.from({ length: 10_000 }, (_, i) => `many/f${String(i).padStart(4, "0")}`);
  const { ui } = await connected(Object.fromEntries(names.map((name) => [name, ""])));
  await ui.fill("远程路径", "~/many\n");
  await ui.waitFor(treeRow("f0000"));
  await ui.evaluate(() => document.querySelector("[role=tree]")?.scrollTo(0, 1e9));
  await ui.waitFor(treeRow("f9999"));
  expect(await ui.evaluate(() => document.querySelectorAll("[role=treeitem]").length)).toBeLessThan(200);
  await ui.fill("过滤当前目录文件名...", "5000");
  await ui.waitFor(treeRow("f5000"));

  await ui.click("SFTP 双栏");
  await ui.click(row(REMOTE, "many"), { count: 2 });
  await ui.click(row(REMOTE, "f0001"));
  await ui.press("Control+a");
  await ui.waitForText("已选 10000 项");
});

/** The workspace in its own window, with the terminal in the main one. */
async function detached(...setUp: Parameters<typeof connected>) {
  const { ui: main, ...rest } = await connected(...setUp);
  await main.click("SFTP 双栏");
  await main.click("独立窗口");
  const ui = await main.secondWindow();
  await shows(ui, REMOTE, rest.remote);
  return { main, ui, ...rest };
}

test("the workspace moves files by button, drag and retry", async () => {
  const { ui, local, remote } = await detached(
    { "inbox/": "", far: "far", "dir/deep": "" },
    { a: "1", b: "2", c: "3", d: "4" },
  );
  await ui.click(row(LOCAL, "a"));
  await ui.holding("Shift", () => ui.click(row(LOCAL, "c")));
  await ui.drag(row(LOCAL, "b"), row(REMOTE, "inbox"));
  await ui.waitForText("已完成 (3)");
  expect(readdirSync(join(remote, "inbox"))).toEqual(["a", "b", "c"]);

  await ui.click(row(LOCAL, "d"));
  await ui.click("上传 → (1)");
  await ui.waitFor(row(REMOTE, "d"));
  await ui.click(row(REMOTE, "dir"));
  await ui.click("← 下载 (1)");
  await appears(local, "dir/deep");
  await ui.drag(row(REMOTE, "far"), row(LOCAL, "a"));
  await ui.waitFor(row(LOCAL, "far"));
  await ui.dropFiles([join(local, "far")], row(REMOTE, "inbox"));
  await appears(remote, "inbox/far");

  // A folder in the file's place fails the upload until it is gone.
  writeFiles(remote, { "a/": "" });
  await ui.click(row(LOCAL, "a"), { count: 2 });
  await ui.waitForText("失败/取消 (1)");
  await ui.screenshot("sftp-workspace");
  rmSync(join(remote, "a"), { recursive: true });
  await ui.click({ css: "td button", text: "重试" });
  await appears(remote, "a");
});

test("a local rename keeps a name that was not edited, and replaces another file only when asked", async () => {
  const { ui, local } = await detached({}, { "report.txt ": "spaced", "report.txt": "real", draft: "draft" });
  const names = () => readdirSync(local).sort();
  // The trailing space is shown as a code, so that the name cannot pass for the other one.
  await ui.click(row(LOCAL, "report.txt\\u{0020}"));
  await ui.press("F2");
  await ui.press("Enter");
  await ui.click(row(LOCAL, "draft"));
  await ui.press("F2");
  await ui.fill("重命名:", "report.txt\n");
  await ui.waitForText("已存在 report.txt，是否替换？");
  // The focus starts on the refusal.
  await ui.press("Enter");
  await ui.waitForGone("已存在 report.txt，是否替换？");
  expect(names()).toEqual(["draft", "report.txt", "report.txt "]);
  expect(readFileSync(join(local, "report.txt"), "utf8")).toBe("real");

  await ui.click(row(LOCAL, "draft"));
  await ui.press("F2");
  await ui.fill("重命名:", "report.txt\n");
  await ui.click("确认");
  await ui.waitForGone(row(LOCAL, "draft"));
  expect(names()).toEqual(["report.txt", "report.txt "]);
  expect(readFileSync(join(local, "report.txt"), "utf8")).toBe("draft");
});

test("the workspace browses in step, compares and runs its tools", async () => {
  const content = randomBytes(100);
  const { main, ui, local, remote } = await detached(
    { "site/same": "x", "site/old": "x", "site/it's $a": content },
    { "site/same": "x", "site/old": "y", "site/mine/": "", "kept/file": "" },
  );
  for (const folder of [local, remote]) utimesSync(join(folder, "site/same"), 1e9, 1e9);
  utimesSync(join(remote, "site/old"), 1e9, 1e9);
  symlinkSync("../../kept", join(local, "site/mine/link"));
  writeFileSync(Buffer.from(`${local}/site/mine/n\xff`, "latin1"), "");

  await ui.click("同步浏览");
  await ui.click(row(LOCAL, "site"), { count: 2 });
  await shows(ui, REMOTE, `${remote}/site`);
  await ui.click(row(LOCAL, "mine"), { count: 2 });
  await ui.waitForText('同步浏览：远程不存在目录 "mine"');
  await ui.waitFor(row(LOCAL, "n\\xFF"));
  await ui.click(inside(LOCAL, "后退"));
  await ui.click(row(LOCAL, "mine"));
  await shows(ui, REMOTE, `${remote}/site`);
  await ui.press("Delete");
  await ui.click("确认删除");
  await ui.waitForGone(row(LOCAL, "mine"));
  expect(readdirSync(join(local, "kept"))).toEqual(["file"]);

  await ui.click("目录对比");
  await ui.waitForText("← 下载差异 (1)");
  await ui.screenshot("sftp-comparison");
  await ui.click("上传差异 (1) →");
  await waitFor(() => readFileSync(join(remote, "site/old"), "utf8") === "y");

  await chooseFromMenu(ui, row(REMOTE, "it's $a"), "校验和");
  await ui.fill("粘贴预期 SHA-256 / MD5 立即比对", createHash("md5").update(content).digest("hex").toUpperCase());
  await ui.waitForText("✓ 校验一致（MD5 完全匹配）");
  await ui.waitForText(createHash("sha256").update(content).digest("hex"));
  await ui.screenshot("sftp-checksums");
  await ui.press("Escape");

  await ui.click(row(REMOTE, "same"));
  await ui.press("Backspace");
  await shows(ui, LOCAL, local);
  await chooseFromMenu(ui, row(REMOTE, "site"), "远程打包");
  await ui.waitForText("已完成：压缩 site.tar.gz");
  await ui.click(row(REMOTE, "site"));
  await ui.press("F2");
  await ui.fill("重命名:", "before\n");
  await ui.waitFor(row(REMOTE, "before"));
  await chooseFromMenu(ui, row(REMOTE, "site.tar.gz"), "远程解压到当前目录");
  await ui.waitFor(row(REMOTE, "site"));

  await chooseFromMenu(ui, row(REMOTE, "site"), "在终端中进入此目录");
  await ui.waitForText(`终端已切换至 ${remote}/site`);
  await main.waitForText("/site'", ".xterm-rows");
});

test("the one detached window follows requests, shares progress and the lock, and ends no session", async () => {
  const { main, ui, local, remote, server } = await detached(
    {},
    { slow: randomBytes(4 << 20) },
    { sftpSpeedLimitKbps: 16 },
  );
  await ui.click(row(LOCAL, "slow"), { count: 2 });
  await main.waitForText(/[1-9]\d*% · /, "[aria-label=传输队列]");
  await ui.click("暂停");
  await main.waitForText("paused");
  await ui.click("恢复");
  await ui.click({ css: "td button", text: "取消" });
  await main.waitForText("已取消");

  const other = await startSshd();
  const { sessionId } = await main.backend.connect(other);
  await main.backend.invoke("open_sftp_window", { sessionId });
  await shows(ui, REMOTE, other.home);
  await shows(ui, LOCAL, local);
  await ui.waitForText(`:${other.port}`, "footer");

  await main.backend.invoke("set_app_lock_pin", { newPin: "123456" });
  await main.backend.invoke("lock_vault");
  for (const window of [main, ui]) await window.waitFor({ css: "[role=dialog] input[type=password]" });
  await ui.fill({ css: "[role=dialog] input[type=password]" }, "123456\n");
  await main.waitForGone({ css: "[role=dialog]" });

  await ui.click("关闭独立窗口");
  await waitFor(async () => !(await main.display.findWindow(" SFTP ")), "the window to close");
  await main.click("打开 SSH 终端");
  await main.click({ css: ".xterm-screen" });
  await main.type("touch still-here\n");
  await appears(remote, "still-here");

  // Asked for no session, the window shows one of those there are, and its status bar names that one.
  await main.backend.invoke("open_sftp_window", { sessionId: null });
  const again = await main.secondWindow();
  await again.waitFor({ css: `${REMOTE} nav[title]` });
  const shown = await again.evaluate(
    (css) => document.querySelector(`${css} nav[title]`)?.getAttribute("title"),
    REMOTE,
  );
  await again.waitForText(`:${shown === remote ? server.port : other.port}`, "footer");
  expect(await again.text("footer")).not.toContain("未连接远程会话");
});
