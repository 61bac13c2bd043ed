import { expect, test, vi } from "vitest";
import type { backend as facade, HostInput } from "../..";
import { parseXshellSession } from "../../xshell";
import { loadPage, withFreshPage } from "../test-support";

let backend: typeof facade;
withFreshPage((loaded) => {
  backend = loaded;
});

const web: HostInput = { name: "web", group: "", host: "web.example", port: 22, username: "ops", authType: "password" };
const everythingStored = () => JSON.stringify({ ...localStorage });
const bundleOf = (payload: object) => JSON.stringify({ format: "tessaron.config.bundle", payload });

test("hosts, settings and keys survive a reload", async () => {
  await backend.upsertHost({ ...web, id: "demo-host-template" });
  await backend.saveSettings({ ...(await backend.getSettings()), fontSize: 20 });
  for (const algorithm of ["rsa2048", "ed25519"]) await backend.generateSshKey({ name: "my key!", algorithm });

  const reloaded = await loadPage();
  expect(await reloaded.listHosts()).toMatchObject([{ name: "web", group: "Default" }, { protocol: "telnet" }]);
  expect(await reloaded.getSettings()).toMatchObject({ fontSize: 20, defaultDownloadDir: "Downloads" });
  expect(await reloaded.listSshKeys()).toMatchObject([
    { path: "tessaron://keys/my_key_", algorithm: "ssh-ed25519" },
    { name: "id_ed25519" },
  ]);
});

test("no secret reaches local storage", async () => {
  const secrets = {
    password: "hush",
    passphrase: "hush",
    totpSecret: "hush",
    proxyUrl: "socks5://hush:a/@hush@proxy.example:1080",
  };
  expect(await backend.upsertHost({ ...web, ...secrets })).toMatchObject({
    hasPassword: true,
    proxyUrl: "socks5://proxy.example:1080",
  });
  await backend.importHostsJson(JSON.stringify([{ ...web, ...secrets, proxyUrl: "hush:hush@proxy.example" }]));
  await backend.setAiApiKey("hush");
  await backend.setCloudSyncSecrets("hush", "hush");
  expect(await backend.setCloudSyncSecrets(null, "__CLEAR__")).toMatchObject({
    ai: { hasApiKey: true },
    cloudSync: { hasPassword: true, hasPassphrase: false },
  });
  expect(everythingStored()).not.toContain("hush");
});

test("the app lock opens and changes only with its PIN, which an import leaves alone", async () => {
  await backend.setAppLockPin("hush");
  expect(everythingStored()).not.toContain("hush");
  await backend.importConfigBundle(bundleOf({ settings: { appLockPinHash: "argon2pin:v1:elsewhere" } }));
  await expect(backend.setAppLockPin(null, "other")).rejects.toThrow("current lock PIN is incorrect");
  await backend.setAppLockPin(null, "hush");
  expect(await backend.verifyAppLockPin("anything")).toBe(true);
});

test("hosts imported within one millisecond stay apart", async () => {
  await backend.importHostsJson('[{"host":"a"}]', false);
  await backend.importHostsJson('[{"host":"b","protocol":"serial","notes":{},"port":-1}]');
  await backend.importCompetitorHosts("csv", '# note\nname,host\r\n,c\n"D","d",2222,me,Lab\nno host');
  expect(await backend.listHosts()).toMatchObject([
    { name: "a" },
    { name: "b", protocol: "ssh", notes: null, port: 22 },
    { name: "c", port: 22, username: "root", group: "CSV Import" },
    { name: "D", port: 2222, username: "me", group: "Lab" },
  ]);
});

test.each([
  ['[{"host":"a"},{"host":"b"},null]', "第 3 条主机配置缺少 host 字段"],
  [bundleOf({ hosts: [web], snippets: [{ title: "t" }] }), "第 1 条片段缺少 title 或 command 字段"],
  ["null", "不支持的配置文件格式"],
  ['{"format":"tessaron.config.bundle","encrypted":true}', "解密需要在桌面端运行"],
])("a refused import stores nothing: %s", async (text, message) => {
  await expect(backend.importConfigBundle(text)).rejects.toThrow(message);
  expect(localStorage).toHaveLength(0);
});

test("a bundle restores what it holds, and is never written in the clear for a passphrase", async () => {
  await expect(backend.exportConfigBundle({ encryptPassphrase: "hush" })).rejects.toThrow("桌面端");
  const hosts = await backend.listHosts();
  const bundle = await backend.exportConfigBundle({ includeSettings: false });
  await backend.upsertHost(web);
  expect(await backend.importConfigBundle(bundle, null, false)).toMatchObject({
    snippetsImported: 5,
    knownHostsImported: 1,
    settingsUpdated: false,
  });
  expect(await backend.listHosts()).toEqual(hosts);
});

test("a line break in a value adds no directive to an exported file", async () => {
  const { id } = await backend.upsertHost({
    ...web,
    name: "web #1\nProxyCommand x",
    notes: "a\r\nHost=b",
    port: 2222,
    jumpHostId: "demo-host-template",
  });
  expect((await backend.exportSshConfig({ hostIds: [id, "demo-telnet-template"] })).split("\n")).toEqual([
    "# Exported by Tessaron SSH Workbench",
    "",
    "# Skipped Telnet session: Core Switch 01 (Telnet 演示) (10.0.4.25:23)",
    "",
    "# web #1 ProxyCommand x [Default]",
    "Host web-1-ProxyCommand-x",
    "    HostName web.example",
    "    Port 2222",
    "    User ops",
    "    ServerAliveInterval 15",
    "    ProxyJump Demo-Prod-01",
    "",
  ]);
  expect(parseXshellSession(await backend.exportXshellXsh(id), "web.xsh")).toMatchObject({
    host: "web.example",
    port: 2222,
  });
});

test("storage that is full fails a save, but not the keys or the MCP status", async () => {
  vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
    throw new Error("quota");
  });
  await expect(backend.upsertHost(web)).rejects.toThrow("quota");
  expect(await backend.listSshKeys()).toHaveLength(1);
  expect(await backend.mcpRegenerateToken()).toMatchObject({ toolCount: 15 });
});

test("the MCP self-test is announced and exported", async () => {
  const heard = vi.fn();
  await backend.subscribeMcpAudit(heard);
  await backend.mcpTestPing();
  expect(heard).toHaveBeenCalledOnce();
  expect(await backend.mcpExportAuditCsv()).toMatch(
    /entry_hash\n[^,]+Z,demo,local,initialize \/ tools\/list,low,allow,,true,2,"[^"]+","",\n$/,
  );
});

test("a renamed local folder keeps its contents", async () => {
  await expect(backend.localMkdir("~/Downloads/releases/")).rejects.toThrow("目录 releases 已存在");
  await backend.localRename("~/Downloads", "~/Desktop/in");
  expect((await backend.localListDir("Desktop")).entries).toMatchObject([{ name: "in" }, { name: "ops-runbook.sh" }]);
  expect((await backend.localListDir("~/Desktop/in/releases")).entries).toMatchObject([
    { path: "~/Desktop/in/releases/tessaron-v0.9.0.tar.gz" },
  ]);
});

test.each([
  ["Error 502 on disk", 3],
  ["Disk usage?", 2],
  ["hello", 1],
])("the offline assistant answers %j", async (prompt, count) => {
  expect((await backend.aiChat({ prompt })).commands).toHaveLength(count);
});
