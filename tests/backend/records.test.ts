import { createDecipheriv } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, test } from "vitest";
import { type Headless, type Json, startHeadless, tempDir, writeFiles } from "../support";

const LOCKED = "VAULT_LOCKED: Tessaron vault is locked; unlock with PIN first";
const web = { name: "web", group: "Prod", host: "web.example", port: 22, username: "root", authType: "password" };

const fileText = (app: Headless, name: string) => readFileSync(join(app.dataDir, name), "utf8");
const stored = (app: Headless, name: string): Json => JSON.parse(fileText(app, name));
const saveHost = (app: Headless, fields: object = {}) => app.invoke("upsert_host", { input: { ...web, ...fields } });
const startWith = (files: Record<string, string>) => startHeadless({ dataDir: writeFiles(tempDir("data"), files) });

function decrypt(app: Headless, value: string): string {
  expect(value).toMatch(/^enc:v1:/);
  const sealed = Buffer.from(value.slice(7), "base64");
  const key = Buffer.from(fileText(app, ".vault.key"), "base64");
  const cipher = createDecipheriv("aes-256-gcm", key, sealed.subarray(0, 12)).setAuthTag(sealed.subarray(-16));
  return Buffer.concat([cipher.update(sealed.subarray(12, -16)), cipher.final()]).toString();
}

/** Puts a folder in the file's place, which no save can replace. Returns the function that clears the way. */
function obstruct(app: Headless, name: string): () => void {
  const path = join(app.dataDir, name);
  rmSync(path, { force: true });
  mkdirSync(path);
  return () => rmSync(path, { recursive: true });
}

describe("hosts", () => {
  test("are stored whole, in private, and survive a restart", async () => {
    const app = await startHeadless();
    const view = await saveHost(app, { name: " web ", group: " ", port: 0, protocol: "telnet", password: " pw " });
    expect(view).toMatchObject({ name: "web", group: "Default", port: 23, hasPassword: true, colorTag: "#38BDF8" });
    expect(Object.keys(view)).toHaveLength(34);
    expect(app.events("hosts-updated")).toEqual([null]);

    const [host] = stored(app, "hosts.json");
    expect(fileText(app, "hosts.json")).toBe(JSON.stringify([host], null, 2));
    expect(Object.keys(host).join(" ")).toBe(
      "id name group host port username authType password privateKeyPath privateKeyPem passphrase totpSecret " +
        "jumpHostId colorTag tags keepaliveSec notes protocol proxyUrl startupCommand termType encoding legacyCompat " +
        "forwardAgent serialBaud serialDataBits serialParity serialStopBits serialFlowControl autoTunnels " +
        "loginTriggers createdAt lastConnectedAt",
    );
    expect(decrypt(app, host.password)).toBe(" pw ");
    const modes = [".", "logs", ".vault.key", "hosts.json", "logs/tessaron.log"].map((name) =>
      (statSync(join(app.dataDir, name)).mode & 0o777).toString(8),
    );
    expect(modes).toEqual(["700", "700", "600", "600", "600"]);

    await app.restart();
    expect(await app.invoke("list_hosts")).toEqual([view]);
    await app.invoke("delete_host", { hostId: view.id });
    expect(fileText(app, "hosts.json")).toBe("[]");
    expect(app.events("hosts-updated")).toHaveLength(2);
  });

  test("keep their secrets when the editor sends back what it was shown", async () => {
    const app = await startHeadless();
    const secrets = {
      password: "hush-1",
      passphrase: "hush-2",
      totpSecret: " HUSH3 ",
      proxyUrl: "http://u:hush@4@p:1",
    };
    const loginTriggers = [{ expect: "sudo", send: "hush-5", maskSecret: true }, { expect: " " }];
    const view = await saveHost(app, { ...secrets, loginTriggers, tags: ["a"], notes: "note" });
    expect(view).toMatchObject({ proxyUrl: "http://p:1", hasProxyCredentials: true, loginTriggers: [{ send: "" }] });
    expect(JSON.stringify(view) + fileText(app, "hosts.json")).not.toMatch(/hush[-@3]/i);

    const before = stored(app, "hosts.json");
    await saveHost(app, { ...view, password: "", totpSecret: " " });
    expect(stored(app, "hosts.json")).toEqual(before);

    const edited = await saveHost(app, { id: view.id, password: " __CLEAR__ ", proxyUrl: "u:pw@other:1080" });
    expect(edited).toMatchObject({ hasPassword: false, hasPassphrase: true, tags: ["a"], notes: null });
    expect(edited).toMatchObject({ proxyUrl: "other:1080", hasProxyCredentials: true, createdAt: view.createdAt });
  });

  test("are refused in the wrong shape, and leave no trace when the save fails", async () => {
    const app = await startHeadless();
    const refusal = (input: unknown) => app.failure("upsert_host", { input });
    expect(await refusal({ ...web, group: undefined })).toContain("missing field `group`");
    expect(await refusal({ ...web, authType: "Agent" })).toContain("unknown variant `Agent`, expected one of");
    expect(await refusal([null, "n", "g", "h", 22, "u", "agent"])).toContain("struct HostInput with 31 elements");

    const clear = obstruct(app, "hosts.json");
    expect(await refusal(web)).toMatch(/^refusing to write .*hosts\.json: it is a folder, not a file$/);
    expect(app.events("hosts-updated")).toEqual([]);
    clear();
    await Promise.all([1, 2, 3, 4, 5].map(() => saveHost(app)));
    expect(stored(app, "hosts.json")).toHaveLength(5);
  });
});

test("snippets are seeded once, then are the user's", async () => {
  const app = await startHeadless();
  const builtIn = await app.invoke("list_snippets");
  expect(builtIn).toHaveLength(10);
  expect(stored(app, "snippets.json")).toEqual(builtIn);

  const added = await app.invoke("upsert_snippet", { snippet: { id: " ", title: "new", unknown: 1 } });
  expect(added).toMatchObject({ id: expect.stringMatching(/^.{36}$/), autoEnter: true, shortcut: null });
  await app.invoke("upsert_snippet", { snippet: { ...builtIn[0], title: "edited" } });
  await app.invoke("delete_snippet", { snippetId: builtIn[1].id });
  await app.restart();
  expect(await app.invoke("list_snippets")).toEqual([{ ...builtIn[0], title: "edited" }, ...builtIn.slice(2), added]);

  const emptied = await startWith({ "snippets.json": " \n" });
  expect(await emptied.invoke("list_snippets")).toEqual([]);
  expect(fileText(emptied, "snippets.json")).toBe(" \n");
});

test("known hosts are listed newest first and removed whatever their case", async () => {
  const text = JSON.stringify([{ host: "A " }, { host: "b", trustedAt: 5 }, { host: "a", port: 2 }, { host: "a" }]);
  const app = await startWith({ "known_hosts.json": text });
  const listed = async () => (await app.invoke("list_known_hosts")).map(({ host, port }: Json) => `${host}:${port}`);
  expect(await listed()).toEqual(["b:22", "A :22", "a:2", "a:22"]);

  await app.invoke("remove_known_host", { host: "b", port: 2 });
  expect(fileText(app, "known_hosts.json")).toBe(text);
  await app.invoke("remove_known_host", { host: " A", port: 22 });
  await app.restart();
  expect(await listed()).toEqual(["b:22", "a:2"]);
});

describe("settings", () => {
  test("are completed at start and held to their limits", async () => {
    const app = await startWith({ "settings.json": '{"theme":"dark","gone":1,"mcp":{"authToken":" "}}' });
    const settings = await app.invoke("get_settings");
    expect(settings).toMatchObject({ theme: "dark", defaultDownloadDir: join(app.dataDir, "downloads") });
    expect(settings.mcp.authToken).toMatch(/^[0-9a-f]{64}$/);
    expect(Object.keys(settings)).toHaveLength(45);
    expect(fileText(app, "settings.json")).toBe(JSON.stringify(settings, null, 2));
    expect(existsSync(settings.defaultDownloadDir)).toBe(true);

    const scrollback = async (lines: number) =>
      (await app.updateSettings({ terminalScrollback: lines })).terminalScrollback;
    expect([await scrollback(0), await scrollback(1), await scrollback(100_001)]).toEqual([10_000, 1000, 100_000]);
    expect(app.events("settings-updated")).toEqual([null, null, null]);
    for (const bad of [{ lineHeight: 1e300 }, { mcp: null }, { mcp: { defaultPolicy: "deny" } }]) {
      await app.failure("save_settings", { settings: bad });
    }
    await app.restart();
    expect(await app.invoke("get_settings")).toEqual({ ...settings, terminalScrollback: 100_000 });
  });

  test("hold secrets that no view shows and no save changes", async () => {
    const app = await startHeadless();
    await app.invoke("set_ai_api_key", { apiKey: " key " });
    await app.invoke("set_cloud_sync_secrets", { password: "pw", passphrase: "phrase" });
    await app.invoke("set_cloud_sync_secrets", { password: "__CLEAR__" });
    const forged = { appLockPinHash: "x", ai: { apiKeyEnc: "x" }, cloudSync: { passwordEnc: "x", hasPassword: true } };
    const view = await app.invoke("save_settings", { settings: forged });

    expect(view).toMatchObject({ appLockPinHash: null, ai: { hasApiKey: true } });
    expect(view.cloudSync).toMatchObject({ hasPassword: false, hasPassphrase: true });
    expect(JSON.stringify(view)).not.toContain('Enc"');
    const { ai, cloudSync } = stored(app, "settings.json");
    expect([decrypt(app, ai.apiKeyEnc), decrypt(app, cloudSync.passphraseEnc)]).toEqual(["key", "phrase"]);
  });
});

describe("the PIN", () => {
  test("locks the vault on request and at start", async () => {
    const app = await startHeadless();
    expect(await app.invoke("lock_vault")).toBe(false);
    expect((await app.invoke("set_app_lock_pin", { newPin: " 1234 " })).appLockPinHash).toMatch(/^argon2pin:v1:/);
    expect(await app.invoke("lock_vault")).toBe(true);
    expect(await app.failure("list_hosts")).toBe(LOCKED);
    expect(await app.invoke("verify_app_lock_pin", { pin: "4321" })).toBe(false);
    expect(await app.invoke("verify_app_lock_pin", { pin: "1234" })).toBe(true);
    expect(await app.invoke("list_hosts")).toEqual([]);
    expect(app.events("vault-lock-changed")).toEqual([false, true, false]);

    await app.restart();
    await app.updateSettings({ appLockPinHash: null });
    expect(await app.failure("set_app_lock_pin", { newPin: null })).toBe("current lock PIN is incorrect");
    await app.invoke("set_app_lock_pin", { newPin: "5678", currentPin: "1234" });
    expect(await app.invoke("get_vault_lock_status")).toBe(true);
    await app.invoke("set_app_lock_pin", { newPin: " ", currentPin: "5678" });
    expect(await app.invoke("get_vault_lock_status")).toBe(false);
  });

  test("is not changed by a failed save, nor overlooked during one", async () => {
    const app = await startHeadless();
    await app.invoke("set_app_lock_pin", { newPin: "1234" });
    obstruct(app, "settings.json");
    const removal = app.failure("set_app_lock_pin", { currentPin: "1234" });
    expect(await app.invoke("lock_vault")).toBe(true);
    expect(await removal).toContain("it is a folder, not a file");
    expect(await app.invoke("verify_app_lock_pin", { pin: "" })).toBe(false);
  });
});
