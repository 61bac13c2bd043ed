import { mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { startHeadless, startSshd, tempDir, writeFiles } from "../support";
import { openInChromium, type Screen } from "../support/screen";

const hostRow = (name: string) => ({ css: "aside *", text: name });

async function openWithHosts(hosts: object[]) {
  const dataDir = writeFiles(tempDir("data"), { "hosts.json": JSON.stringify(hosts) });
  return openInChromium({ backend: await startHeadless({ dataDir }) });
}

/** The fields and buttons of the open dialog that a screen reader could not name. */
function unnamedControls(ui: Screen) {
  return ui.evaluate(() =>
    [...document.querySelectorAll<HTMLInputElement>("[role=dialog] :is(input, select, textarea, button)")]
      .filter(
        ({ labels, ariaLabel, title, tagName, textContent }) =>
          !(labels?.length || ariaLabel || (tagName === "BUTTON" && (textContent || title))),
      )
      .map(({ outerHTML }) => outerHTML),
  );
}

test("editing keeps the stored secrets and removes an emptied key path", async () => {
  const ui = await openInChromium({
    prepare: (backend) =>
      backend.invoke("upsert_host", {
        input: {
          name: "web-1",
          group: "Prod",
          host: "127.0.0.1",
          port: 22,
          username: "ops",
          authType: "private_key",
          privateKeyPath: "/old/key",
          password: "secret",
          totpSecret: "JBSWY3DPEHPK3PXP",
        },
      }),
  });
  await ui.click(hostRow("web-1"), { button: "right" });
  await ui.click("编辑连接");
  await ui.fill("私钥文件路径", "");
  await ui.click("清除已存密钥");
  await ui.click("添加隧道规则");
  await ui.click("+自动 sudo 输密");
  expect(await unnamedControls(ui)).toEqual([]);

  await ui.fill("本地端口", "");
  await ui.click("保存主机");
  await ui.fill("本地端口", "8080\n");
  await ui.waitForText("已保存主机 web-1");
  expect(await ui.backend.invoke("list_hosts")).toMatchObject([
    {
      privateKeyPath: null,
      hasPassword: true,
      hasTotpSecret: false,
      autoTunnels: [{ localPort: 8080 }],
      loginTriggers: [{ send: "", maskSecret: true }],
    },
  ]);
});

test.each([
  ["its row", hostRow("web-1")],
  ["its entry on the welcome screen", { css: "button", text: "web-1" }],
])("a double click on %s connects a host once", async (_, target) => {
  const server = await startSshd();
  const ui = await openInChromium({ prepare: (backend) => backend.saveHost(server, { name: "web-1" }) });
  await ui.click(target, { count: 2 });
  await ui.click("信任并继续");
  await ui.waitForText("test$");
  expect(ui.backend.events("host-key-verify")).toHaveLength(1);
  expect(await ui.backend.invoke("list_active_ssh_sessions")).toHaveLength(1);
});

test("a refused save or delete shows its error and loses nothing", async () => {
  const ui = await openWithHosts([{ id: "a", name: "web-1", host: "127.0.0.1" }]);
  const file = join(ui.dataDir, "hosts.json");
  rmSync(file);
  mkdirSync(file);

  await ui.click(hostRow("web-1"), { button: "right" });
  await ui.click("删除主机");
  await ui.click("确认删除");
  await ui.waitForText("删除主机失败: ");
  await ui.click("新增服务器连接 (Alt+N)");
  await ui.fill("主机地址 / IP *", "db.example\n");
  await ui.waitForText("保存主机失败: ");
  expect(await ui.text()).not.toMatch(/已保存主机|已删除/);

  rmSync(file, { recursive: true });
  await ui.click("保存主机");
  await ui.waitForText("已保存主机 root@db.example");
  expect(await ui.text("aside")).toContain("web-1");
});

test("the host menu stays clear of the edges, and deletion names every host by its login", async () => {
  const ui = await openWithHosts([
    { id: "t", name: "switch", host: "10.0.0.9", port: 2323, username: "admin", protocol: "telnet" },
    { id: "s", name: "console", host: "/dev/ttyUSB0", port: 22, username: "ops", protocol: "serial" },
  ]);
  await ui.waitFor(hostRow("switch"));
  const menuAt = async (x: number, y: number) => {
    await ui.evaluate(
      (x, y) => {
        const row = [...document.querySelectorAll("aside *")].find((element) => element.textContent === "switch");
        row?.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, clientX: x, clientY: y }));
      },
      x,
      y,
    );
    await ui.waitFor({ css: "[role=menu]" });
    const box = await ui.evaluate(() => {
      const { left, top, width } = document.querySelector("[role=menu]")?.getBoundingClientRect() ?? new DOMRect();
      return [left, top, width, innerWidth - left, innerHeight - top];
    });
    await ui.press("Escape");
    await ui.waitForGone({ css: "[role=menu]" });
    return box;
  };
  expect(await menuAt(100, 120)).toEqual([100, 120, 196, expect.any(Number), expect.any(Number)]);
  expect(await menuAt(5000, 5000)).toEqual([expect.any(Number), expect.any(Number), 196, 205, 280]);

  for (const [name, login] of [
    ["switch", "admin@10.0.0.9:2323"],
    ["console", "ops@/dev/ttyUSB0:22"],
  ]) {
    await ui.click(hostRow(name), { button: "right" });
    await ui.click("删除主机");
    await ui.waitForText(`确认删除主机「${name}」？`);
    expect(await ui.text("[role=dialog]")).toContain(login);
    await ui.click("取消");
  }
});

test("2,000 hosts are filtered and selected while only those in view are drawn", async () => {
  const ui = await openWithHosts(
    Array.from({ length: 2000 }, (_, n) => ({
      id: `h${n}`,
      name: `node-${n}`,
      group: `rack-${n % 20}`,
      host: "127.0.0.1",
      notes: n === 1999 ? "Spare" : null,
    })),
  );
  await ui.waitFor(hostRow("node-0"));
  expect((await ui.text("aside")).match(/node-/g)?.length).toBeLessThan(50);

  await ui.fill("筛选主机", "spare");
  await ui.waitFor(hostRow("node-1999"));
  await ui.fill("筛选主机", "node-19");
  await ui.click("多选批量操作");
  await ui.click(hostRow("rack-19"));
  await ui.click("全选");
  await ui.waitForText("已选 111 台主机");
});

test("every control of the settings and the key manager has a name", async () => {
  const ui = await openInChromium();
  await ui.click("全局设置");
  for (const tab of ["交互与高亮", "备份与迁移", "安全与密钥"]) await ui.click(tab);
  await ui.click({ css: "[role=dialog] button", text: "用户密钥管理" });
  await ui.click("生成密钥对");
  await ui.waitFor("复制公钥");
  expect(await unnamedControls(ui)).toEqual([]);

  await ui.click("删除密钥文件");
  await ui.click("确认删除");
  await ui.waitForText("暂未发现 SSH 密钥");
  await ui.press("Escape");
  await ui.waitForGone("生成密钥对");
  expect(await ui.has("完成")).toBe(true);
});
