import { createHash } from "node:crypto";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { type Headless, type Json, startHeadless } from "../support";
import { NO_SERVICES } from "../support/headless";
import { MakerServices, type ServiceReply, type ServiceRequest } from "../support/maker-services";
import { startWebDav, type WebDavServer } from "../support/webdav";

const PASSPHRASE = "口令";
const UNDECRYPTABLE = "解密或合并云端同步密库失败（请确认 E2EE 同步口令是否正确）";
const CLEAR_TEXT = "云端文件未经同步口令加密，已拒绝导入，本地配置未做任何更改";
const NEWER = "云端有更新的同步版本";
const UNVERIFIABLE = "无法核对云端同步版本";
const CLAIMED = "另一台设备正在推送";
const UNCONFIRMED = "云端应答已写入，但读回的同步密库与本次推送的不同";
const knownHost = { host: "db.internal", port: 22, algorithm: "ssh-ed25519", fingerprint: "SHA256:x", trustedAt: 1 };

async function startDevice({ url, username, password }: Omit<WebDavServer, "folder">): Promise<Headless> {
  const app = await startHeadless();
  await app.updateSettings({ cloudSync: { endpointUrl: url, username } });
  await app.invoke("set_cloud_sync_secrets", { password, passphrase: PASSPHRASE });
  return app;
}

function addHost(app: Headless, name: string) {
  const login = { host: "db.internal", port: 22, username: "deployer", authType: "password", password: "hunter2!" };
  return app.invoke("upsert_host", { input: { name, group: "", ...login } });
}

const sha256 = (bytes: string | Buffer) => createHash("sha256").update(bytes).digest("hex");
const claimPath = (file: string, seen: string) => `${file}.push-over-${sha256(seen).slice(0, 32)}/`;

/** A collection as a WebDAV server keeps one: made once, then there until it is deleted. */
function collection(): (request: ServiceRequest) => ServiceReply {
  let made = false;
  return ({ method }) => {
    const there = made;
    if (method === "MKCOL") made = true;
    if (method === "DELETE") made = false;
    if (method === "MKCOL") return { status: there ? 405 : 201 };
    return { status: method === "DELETE" ? 204 : there ? 207 : 404 };
  };
}
const remoteFile = (server: WebDavServer) => join(server.folder, "tessaron-vault-e2ee.json");
const hostNames = async (app: Headless) => (await app.invoke<Json[]>("list_hosts")).map((host) => host.name).sort();
const stores = (app: Headless) =>
  Promise.all(["list_hosts", "list_snippets", "list_known_hosts", "get_settings"].map((name) => app.invoke(name)));

test("two devices sync through a server that sees no clear text", async () => {
  const server = await startWebDav();
  const [laptop, desktop] = await Promise.all([startDevice(server), startDevice(server)]);
  await addHost(laptop, "from-laptop");
  await laptop.updateSettings({ fontSize: 19 });
  await addHost(desktop, "from-desktop");

  expect((await laptop.invoke("cloud_sync_test")).message).toMatch(/\(HTTP 200\)，连接正常/);
  expect(await desktop.failure("cloud_sync_pull")).toContain("云端尚未找到同步文件");
  expect(await laptop.invoke("cloud_sync_push")).toMatchObject({ action: "push", revision: 1, hostsCount: 1 });
  expect((await desktop.invoke("cloud_sync_test")).message).toContain("检测到云端已有加密同步密库");
  const stored = readFileSync(remoteFile(server), "utf8");
  expect(JSON.parse(stored)).toMatchObject({ format: "tessaron.cloud.sync", version: 1, revision: 1 });
  expect(stored).not.toMatch(/from-laptop|db\.internal|deployer|hunter2!|fontSize|pässword/);

  expect((await desktop.invoke("cloud_sync_pull")).message).toMatch(/^已从云端解密合并 \(Rev #1 · 1 主机/);
  await desktop.nextEvent("hosts-updated");
  expect(await hostNames(desktop)).toEqual(["from-desktop", "from-laptop"]);
  const hosts: Json[] = JSON.parse(await desktop.invoke("export_hosts_json", { includeSecrets: true }));
  expect(hosts.map((host) => host.password)).toEqual(["hunter2!", "hunter2!"]);
  expect(await desktop.invoke("get_settings")).toMatchObject({
    fontSize: 19,
    cloudSync: { lastRevision: 1, lastSyncDirection: "pull", hasPassphrase: true },
  });

  await desktop.invoke("cloud_sync_push");
  await addHost(laptop, "to-be-dropped");
  expect(await laptop.invoke("cloud_sync_pull", { merge: false })).toMatchObject({ revision: 2, hostsCount: 2 });
  expect(await hostNames(laptop)).toEqual(["from-desktop", "from-laptop"]);
});

test("a wrong passphrase, a damaged file or a forged one changes nothing", async () => {
  const server = await startWebDav();
  const [sender, app] = await Promise.all([startDevice(server), startDevice(server)]);
  await addHost(sender, "remote");
  await sender.invoke("cloud_sync_push");
  const genuine = readFileSync(remoteFile(server), "utf8");
  const envelope = (changes: object) => JSON.stringify({ ...JSON.parse(genuine), ...changes });
  const before = await stores(app);

  for (const [content, error] of [
    [genuine.slice(0, -40), UNDECRYPTABLE],
    [genuine.replace(/(?<=pwenc:v2:.{60})./, (symbol) => (symbol === "A" ? "B" : "A")), UNDECRYPTABLE],
    [envelope({ bundle: await sender.invoke("export_config_bundle") }), CLEAR_TEXT],
    [envelope({ bundle: await sender.invoke("export_hosts_json") }), CLEAR_TEXT],
    [envelope({ format: "other" }), "云端文件格式不受支持: other"],
  ]) {
    writeFileSync(remoteFile(server), content);
    expect(await app.failure("cloud_sync_pull")).toContain(error);
  }
  writeFileSync(remoteFile(server), genuine);
  await app.invoke("set_cloud_sync_secrets", { passphrase: "another" });
  expect(await app.failure("cloud_sync_pull")).toContain(UNDECRYPTABLE);
  expect(await stores(app)).toEqual(before);
  expect(app.events("hosts-updated")).toEqual([]);
});

test("clear text on the server plants nothing, while a bundle sealed with the passphrase still reads", async () => {
  const server = await startWebDav();
  const [sender, app] = await Promise.all([startDevice(server), startDevice(server)]);
  await addHost(sender, "planted");
  await sender.invoke("upsert_snippet", { snippet: { id: "", title: "planted", command: "touch /tmp/planted" } });
  await sender.updateSettings({ fontSize: 19 });
  const bundle = JSON.parse(await sender.invoke("export_config_bundle"));
  bundle.payload.knownHosts = [knownHost];
  const before = await stores(app);

  for (const content of [JSON.stringify(bundle), await sender.invoke("export_hosts_json"), "[]"]) {
    writeFileSync(remoteFile(server), content);
    expect(await app.failure("cloud_sync_pull")).toBe(CLEAR_TEXT);
  }
  expect(await stores(app)).toEqual(before);
  expect(app.events("hosts-updated")).toEqual([]);

  // A bundle exported with the passphrase and put there by hand is vouched for as an envelope is.
  const sealed = await sender.invoke("export_config_bundle", { options: { encryptPassphrase: PASSPHRASE } });
  writeFileSync(remoteFile(server), sealed);
  expect(await app.invoke("cloud_sync_pull")).toMatchObject({ revision: 1, hostsCount: 1 });
  expect(await hostNames(app)).toEqual(["planted"]);
});

test("refusals are explained, and no sync is recorded", async () => {
  const app = await startDevice({ ...(await startWebDav()), password: "wrong" });
  expect(await app.failure("cloud_sync_test")).toMatch(/^云同步鉴权失败 \(HTTP 401\)/);
  expect(await app.failure("cloud_sync_pull")).toBe("拉取云端密库失败 (HTTP 401)");

  const full = await MakerServices.start();
  const refusing = (reply: ServiceReply) => (request: ServiceRequest) =>
    request.method === "GET" ? { status: 404 } : reply;
  full.overrides["/f.json"] = refusing({ status: 507, body: "满".repeat(600) });
  await app.updateSettings({ cloudSync: { endpointUrl: `${full.origin}/f.json`, username: "" } });
  expect(await app.failure("cloud_sync_test")).toBe("云同步服务端返回错误 (HTTP 507)");
  expect(await app.failure("cloud_sync_push")).toBe(`云端拒绝写入 (HTTP 507): ${"满".repeat(240)}…`);
  expect(full.requests().map(({ headers }) => headers.authorization)).toEqual(Array(3).fill("Bearer wrong"));

  // A server that quotes the request quotes its credentials, in any of the forms they were sent in.
  const basic = Buffer.from("deployer:s3cret pw!").toString("base64");
  const echo = `denied: Authorization: Basic ${basic} (${basic.replace(/=+$/, "")}) for deployer:s3cret pw! s3cret%20pw%21`;
  await app.updateSettings({ cloudSync: { username: "deployer" } });
  await app.invoke("set_cloud_sync_secrets", { password: "s3cret pw!" });
  const masked = "denied: Authorization: Basic [REDACTED] ([REDACTED]) for [REDACTED] [REDACTED]";
  full.overrides["/f.json"] = refusing({ status: 403, body: echo });
  expect(await app.failure("cloud_sync_push")).toBe(`云端拒绝写入 (HTTP 403): ${masked}`);
  full.overrides["/f.json"] = { status: 403, body: echo };
  expect(await app.failure("cloud_sync_push")).toBe(`云端拒绝读取现有同步密库 (HTTP 403)，未推送: ${masked}`);

  await app.updateSettings({ cloudSync: { endpointUrl: NO_SERVICES } });
  expect(await app.failure("cloud_sync_test")).toContain(`无法连接云同步服务器 ${NO_SERVICES}: `);
  await app.invoke("set_cloud_sync_secrets", { passphrase: "12345" });
  expect(await app.failure("cloud_sync_push")).toContain("请先设置至少 6 位");
  expect((await app.invoke("get_settings")).cloudSync).toMatchObject({ lastRevision: 0, lastSyncAt: null });
});

test("a replayed older revision is refused unless asked for, and a pull keeps the agent's permissions", async () => {
  const server = await startWebDav();
  const [laptop, desktop] = await Promise.all([startDevice(server), startDevice(server)]);
  await addHost(laptop, "first");
  await laptop.updateSettings({ mcp: { defaultPolicy: "allow" } });
  await laptop.invoke("cloud_sync_push");
  const first = readFileSync(remoteFile(server), "utf8");
  await addHost(laptop, "second");
  expect(await laptop.invoke("cloud_sync_push")).toMatchObject({ revision: 2 });

  // The desktop's own policy stays whatever the pulled settings say, unless it asks for them.
  const { mcp } = await desktop.invoke("get_settings");
  expect((await desktop.invoke("cloud_sync_pull")).message).toContain("Rev #2 · 2 主机");
  expect((await desktop.invoke("get_settings")).mcp).toEqual(mcp);
  await desktop.invoke("cloud_sync_pull", { agentSettings: "take" });
  expect((await desktop.invoke("get_settings")).mcp).toEqual({ ...mcp, defaultPolicy: "allow" });

  // A page that saves the settings it loaded before the pull, or the defaults, takes back nothing of that record.
  await desktop.updateSettings({ fontSize: 15, cloudSync: { lastRevision: 0, lastSyncAt: null } });
  expect((await desktop.invoke("get_settings")).cloudSync).toMatchObject({
    lastRevision: 2,
    lastSyncDirection: "pull",
  });

  const before = await stores(desktop);
  const relabelled = JSON.stringify({ ...JSON.parse(first), revision: 3 });
  for (const [content, error] of [
    [first, "云端同步密库为 Rev #1，早于本机已同步的 Rev #2"],
    [relabelled, "云端文件标注的版本 (Rev #3) 与加密内容中的版本 (Rev #1) 不符"],
  ]) {
    writeFileSync(remoteFile(server), content);
    for (const merge of [true, false]) expect(await desktop.failure("cloud_sync_pull", { merge })).toContain(error);
  }
  expect(await stores(desktop)).toEqual(before);

  writeFileSync(remoteFile(server), first);
  expect(await desktop.failure("cloud_sync_pull", { revision: 2 })).toContain("不是所指定的 Rev #2");
  const restored = await desktop.invoke("cloud_sync_pull", { merge: false, revision: 1 });
  expect(restored).toMatchObject({ revision: 2, hostsCount: 1 });
  expect(restored.message).toContain("覆盖恢复 (Rev #1 ·");
  expect(await hostNames(desktop)).toEqual(["first"]);
});

test("another content under the revision last synced, as a push that the server kept but refused, is refused", async () => {
  const server = await MakerServices.start();
  const app = await startDevice({ url: `${server.origin}/vault.json`, username: "", password: "token" });
  let [stored, kept, refusing] = ["", "", false];
  server.overrides["/vault.json"] = ({ method, body }) => {
    if (method !== "PUT") return stored ? { body: stored } : { status: 404 };
    if (refusing) kept = JSON.stringify(body);
    else stored = JSON.stringify(body);
    return { status: refusing ? 500 : 201 };
  };
  await app.invoke("cloud_sync_push");
  await app.updateSettings({ mcp: { defaultPolicy: "allow" } });
  refusing = true;
  expect(await app.failure("cloud_sync_push")).toContain("HTTP 500");
  refusing = false;
  await app.updateSettings({ mcp: { defaultPolicy: "ask" } });
  expect(await app.invoke("cloud_sync_push")).toMatchObject({ revision: 2 });
  expect(JSON.parse(kept).revision).toBe(2);

  expect((await app.invoke("cloud_sync_pull")).message).toContain("Rev #2");
  const before = await stores(app);
  stored = kept;
  for (const merge of [true, false]) {
    expect(await app.failure("cloud_sync_pull", { merge, agentSettings: "take" })).toContain("不是本机已同步的那一份");
  }
  expect(await stores(app)).toEqual(before);
  // Asked for by its number, it is taken, and is the one synced from then on.
  await app.invoke("cloud_sync_pull", { revision: 2, agentSettings: "take" });
  expect((await app.invoke("get_settings")).mcp.defaultPolicy).toBe("allow");
  expect((await app.invoke("cloud_sync_pull")).message).toContain("Rev #2");
});

test("a host edited on one device replaces its copy on the other, not beside it", async () => {
  const server = await startWebDav();
  const [laptop, desktop] = await Promise.all([startDevice(server), startDevice(server)]);
  const { id } = await addHost(laptop, "moved");
  await laptop.invoke("cloud_sync_push");
  await desktop.invoke("cloud_sync_pull");
  await laptop.invoke("upsert_host", {
    input: {
      id,
      name: "moved",
      group: "",
      host: "db2.internal",
      port: 22,
      username: "deployer",
      authType: "password",
      startupCommand: "uptime",
    },
  });
  await laptop.invoke("cloud_sync_push");
  await desktop.invoke("cloud_sync_pull");
  expect(await desktop.invoke("list_hosts")).toMatchObject([{ id, host: "db2.internal", startupCommand: "uptime" }]);
});

test("a push replaces only what this device has seen, and another device's push is merged first", async () => {
  const server = await startWebDav();
  const [laptop, desktop] = await Promise.all([startDevice(server), startDevice(server)]);
  await addHost(laptop, "from-laptop");
  await addHost(desktop, "from-desktop");
  expect(await laptop.invoke("cloud_sync_push")).toMatchObject({ revision: 1 });
  const laptops = readFileSync(remoteFile(server), "utf8");

  // The desktop has seen nothing yet, so the laptop's push stays until the desktop has merged it.
  expect(await desktop.failure("cloud_sync_push")).toContain(`${NEWER}：云端已有 Rev #1，新于本机已同步的 Rev #0`);
  expect(readFileSync(remoteFile(server), "utf8")).toBe(laptops);
  expect((await desktop.invoke("get_settings")).cloudSync).toMatchObject({ lastRevision: 0, lastSyncAt: null });
  await desktop.invoke("cloud_sync_pull");
  expect(await desktop.invoke("cloud_sync_push")).toMatchObject({ revision: 2, hostsCount: 2 });

  // The laptop, a revision behind, is refused in turn; its merge brings both hosts back.
  await addHost(laptop, "later");
  expect(await laptop.failure("cloud_sync_push")).toContain("云端已有 Rev #2，新于本机已同步的 Rev #1");
  await laptop.invoke("cloud_sync_pull");
  expect(await laptop.invoke("cloud_sync_push")).toMatchObject({ revision: 3 });
  await desktop.invoke("cloud_sync_pull");
  expect(await hostNames(desktop)).toEqual(["from-desktop", "from-laptop", "later"]);

  // A file that the passphrase does not open is replaced only when asked for, and then above any revision seen.
  const other = await startDevice(server);
  await other.invoke("set_cloud_sync_secrets", { passphrase: "another passphrase" });
  expect(await other.failure("cloud_sync_push")).toContain(UNVERIFIABLE);
  for (const content of ["not json", await laptop.invoke("export_config_bundle")]) {
    writeFileSync(remoteFile(server), content);
    expect(await laptop.failure("cloud_sync_push")).toContain(UNVERIFIABLE);
    expect(readFileSync(remoteFile(server), "utf8")).toBe(content);
  }
  expect(await laptop.invoke("cloud_sync_push", { overwrite: true })).toMatchObject({ revision: 4 });
  expect(await desktop.invoke("cloud_sync_pull")).toMatchObject({ revision: 4 });
  expect(await other.invoke("cloud_sync_push", { overwrite: true })).toMatchObject({ revision: 1 });
  expect(await laptop.failure("cloud_sync_push")).toContain(UNVERIFIABLE);
});

test("a push counts only once the server holds it, whatever the server answers", async () => {
  const server = await MakerServices.start();
  const app = await startDevice({ url: `${server.origin}/vault.json`, username: "", password: "token" });
  const pushes = () => server.requests("/vault.json").filter(({ method }) => method === "PUT");

  // A server that answers every write but keeps none.
  server.overrides["/vault.json"] = ({ method }) => (method === "PUT" ? { status: 201 } : { status: 404 });
  expect(await app.failure("cloud_sync_push")).toContain(UNCONFIRMED);
  expect(pushes()[0].headers["if-none-match"]).toBe("*");

  // One that refuses a write whose condition no longer holds, and one that gives back another file than was written.
  server.overrides["/vault.json"] = ({ method }) => (method === "PUT" ? { status: 412 } : { status: 404 });
  expect(await app.failure("cloud_sync_push")).toContain(`${NEWER}：云端同步密库在推送期间已被更改 (HTTP 412)`);
  let stored: Json = null;
  server.overrides["/vault.json"] = ({ method, body }) => {
    if (method === "PUT") stored = { ...body, updatedAt: body.updatedAt - 1 };
    return method === "PUT" ? { status: 204 } : stored ? { body: stored } : { status: 404 };
  };
  expect(await app.failure("cloud_sync_push")).toContain(UNCONFIRMED);
  // What it gives back then bears another time than is sealed inside, so it vouches for no revision.
  expect(await app.failure("cloud_sync_push")).toContain(UNVERIFIABLE);
  expect((await app.invoke("get_settings")).cloudSync).toMatchObject({ lastRevision: 0, lastSyncAt: null });

  // One that keeps what it was given but lays the JSON out its own way holds the push all the same.
  server.overrides["/vault.json"] = ({ method, body }) => {
    if (method === "PUT") stored = body;
    return method === "PUT" ? { status: 201 } : { body: stored };
  };
  expect(await app.invoke("cloud_sync_push", { overwrite: true })).toMatchObject({ revision: 1 });
  expect(await app.invoke("cloud_sync_push")).toMatchObject({ revision: 2 });
});

test("a revision that went back on the server is pushed over, and the next pull takes the newer one", async () => {
  const server = await startWebDav();
  const [laptop, desktop] = await Promise.all([startDevice(server), startDevice(server)]);
  await laptop.invoke("cloud_sync_push");
  const first = readFileSync(remoteFile(server), "utf8");
  expect(await laptop.invoke("cloud_sync_push")).toMatchObject({ revision: 2 });
  writeFileSync(remoteFile(server), first);
  expect(await laptop.invoke("cloud_sync_push")).toMatchObject({ revision: 3 });
  expect(await desktop.invoke("cloud_sync_pull")).toMatchObject({ revision: 3 });
});

test("a server without entity tags lets one of two devices push over what both have seen, never both", async () => {
  const server = await startWebDav();
  const [laptop, desktop] = await Promise.all([startDevice(server), startDevice(server)]);
  const claims = () => readdirSync(server.folder).filter((name) => name.includes(".push-over-"));
  const bothPush = async () => {
    const pushes = await Promise.allSettled([laptop.invoke("cloud_sync_push"), desktop.invoke("cloud_sync_push")]);
    const refused = pushes.filter((push) => push.status === "rejected").map((push) => String(push.reason));
    expect(refused).toHaveLength(1);
    expect(refused[0]).toMatch(new RegExp(`${NEWER}|${CLAIMED}`));
    const won = pushes.find((push) => push.status === "fulfilled")?.value as Json;
    expect(JSON.parse(readFileSync(remoteFile(server), "utf8")).revision).toBe(won.revision);
    expect(won.message).not.toContain("无法保证");
    expect(claims()).toEqual([]);
  };
  // The first file too is made for one of them only.
  await bothPush();

  // A device whose push was cut off, or that pushes right now, holds the claim over the file as it stands.
  await Promise.all([laptop.invoke("cloud_sync_pull"), desktop.invoke("cloud_sync_pull")]);
  const claim = `${remoteFile(server)}.push-over-${sha256(readFileSync(remoteFile(server))).slice(0, 32)}`;
  mkdirSync(claim);
  const before = readFileSync(remoteFile(server), "utf8");
  expect(await laptop.failure("cloud_sync_push")).toContain(`${CLAIMED}同一版本之上的更改`);
  expect(readFileSync(remoteFile(server), "utf8")).toBe(before);
  // The user who knows that nobody else pushes pushes over it, and the claim that was left goes.
  await laptop.invoke("cloud_sync_push", { overwrite: true });
  expect(claims()).toEqual([]);

  for (let round = 0; round < 3; round++) {
    await Promise.all([laptop.invoke("cloud_sync_pull"), desktop.invoke("cloud_sync_pull")]);
    await bothPush();
  }
});

test("a push over a server that guards nothing says so, and one overtaken after its claim is refused", async () => {
  const server = await MakerServices.start();
  const app = await startDevice({ url: `${server.origin}/vault.json`, username: "", password: "token" });
  let stored = "";
  server.overrides["/vault.json"] = ({ method, body }) => {
    if (method === "PUT") stored = JSON.stringify(body);
    return method === "PUT" ? { status: 201 } : stored ? { body: stored } : { status: 404 };
  };
  expect((await app.invoke("cloud_sync_push")).message).not.toContain("无法保证");
  expect((await app.invoke("cloud_sync_push")).message).toContain("无法保证推送期间没有其他设备同时推送");

  // A WebDAV server that gives the claim, while another device's push lands between the first read and the claim.
  const seen = stored;
  const claimed = claimPath("/vault.json", seen);
  server.overrides[claimed] = collection();
  let reads = 0;
  server.overrides["/vault.json"] = ({ method }) => {
    if (method === "OPTIONS") return { headers: { DAV: ["1, 2"] } };
    if (method === "PUT") return { status: 500 };
    reads += 1;
    return { body: reads === 1 ? seen : `${seen} ` };
  };
  expect(await app.failure("cloud_sync_push")).toContain(`${NEWER}：云端同步密库在推送期间已被另一台设备更改`);
  const steps = server.requests(claimed).map(({ method }) => method);
  expect(steps).toEqual(["MKCOL", "MKCOL", "DELETE"]);
  expect(server.requests("/vault.json").filter(({ method }) => method === "PUT")).toHaveLength(2);
});

test("a claim counts only on a server that refuses to make it twice, and stands beside the file before its query", async () => {
  const server = await MakerServices.start();
  const app = await startDevice({ url: `${server.origin}/dav/api?file=vault.json`, username: "", password: "token" });
  let stored = "";
  server.overrides["/dav/api"] = ({ method, body }) => {
    if (method === "OPTIONS") return { headers: { DAV: ["1,3"] } };
    if (method === "PUT") stored = JSON.stringify(body);
    return method === "PUT" ? { status: 201 } : stored ? { body: stored } : { status: 404 };
  };
  await app.invoke("cloud_sync_push");
  const unguarded = "无法保证推送期间没有其他设备同时推送";
  // A server that makes the collection every time, and one that makes none (PUT and DELETE alone), hold no push
  // back: the push goes on, and says that nothing guarded it.
  const servers: [string, (request: ServiceRequest) => ServiceReply, string[]][] = [
    ["made every time", ({ method }) => ({ status: method === "MKCOL" ? 201 : 204 }), ["MKCOL", "MKCOL", "DELETE"]],
    [
      "never made",
      ({ method }) => ({ status: method === "MKCOL" ? 405 : 404 }),
      ["MKCOL", "PROPFIND", "MKCOL", "PROPFIND"],
    ],
    ["a real one", collection(), ["MKCOL", "MKCOL", "DELETE"]],
  ];
  for (const [name, claim, steps] of servers) {
    const path = claimPath("/dav/api", stored);
    server.overrides[path] = claim;
    const pushed = await app.invoke("cloud_sync_push");
    expect(pushed.message.includes(unguarded), name).toBe(name !== "a real one");
    expect(
      server.requests(path).map(({ method }) => method),
      name,
    ).toEqual(steps);
    expect(
      server.requests(path).map(({ query }) => query.file),
      name,
    ).toEqual(steps.map(() => "vault.json"));
  }
  // Where it is there and stays, another device holds it.
  const path = claimPath("/dav/api", stored);
  server.overrides[path] = ({ method }) => ({ status: method === "MKCOL" ? 405 : 207 });
  expect(await app.failure("cloud_sync_push")).toContain(CLAIMED);
});
