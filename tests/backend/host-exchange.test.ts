import { truncateSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { type Backend, type Json, run, startHeadless, startSshd, tempDir, writeFiles } from "../support";

const web = { name: "web", group: "G", host: "web.example", port: 22, username: "", authType: "password" };

const saveHost = (app: Backend, fields: object) => app.invoke("upsert_host", { input: { ...web, ...fields } });
const asFile = (config: string) => join(writeFiles(tempDir(), { config }), "config");

/** What OpenSSH makes of an alias, one "keyword value" a line. */
async function resolved(config: string, alias: string): Promise<string[]> {
  return (await run("ssh", ["-G", "-F", asFile(config), alias])).split("\n");
}

test("OpenSSH reads the export as it is meant", async () => {
  const app = await startHeadless();
  await saveHost(app, { name: "Web Server #1", protocol: "telnet", port: 0 });
  await saveHost(app, { name: "生产", host: "first.example", keepaliveSec: 0 });
  const jump = await saveHost(app, { name: "跳板", host: "fe80::1%lo" });
  await saveHost(app, { name: "tessaron-host-2", host: "named.example" });
  const { id } = await saveHost(app, {
    name: "Web Server #1",
    port: 2222,
    username: "deploy",
    privateKeyPath: `/keys/bob's "own" key`,
    forwardAgent: true,
    jumpHostId: jump.id,
    autoTunnels: [
      { localHost: "::1", localPort: 1, remoteHost: "fd00::2", remotePort: 2 },
      { kind: "remote", localPort: 3, remoteHost: "*", remotePort: 4 },
      { kind: "dynamic", localHost: "", localPort: 5 },
      { kind: "dynamic", localPort: 6, enabled: false },
    ],
  });

  const config = await app.invoke("export_ssh_config");
  expect(config).toContain(
    "# Exported by Tessaron SSH Workbench\n\n# Skipped Telnet session: Web Server #1 (web.example:23)\n\n" +
      "# 生产 [G]\nHost tessaron-host\n    HostName first.example\n\n",
  );
  const options = await resolved(config, "Web-Server-1");
  expect(options).toEqual(
    expect.arrayContaining([
      "hostname web.example",
      "port 2222",
      "user deploy",
      `identityfile /keys/bob's "own" key`,
      "identitiesonly yes",
      "serveraliveinterval 15",
      "forwardagent yes",
      "proxyjump tessaron-host-3",
      "localforward [::1]:1 [fd00::2]:2",
      "remoteforward 4 [127.0.0.1]:3",
    ]),
  );
  expect(options.filter((line) => line.startsWith("dynamicforward"))).toEqual(["dynamicforward [127.0.0.1]:5"]);
  expect(await resolved(config, "tessaron-host-3")).toContain("hostname fe80::1%lo");

  const selection = await app.invoke("export_ssh_config", { hostIds: [id, "unknown"], includeNotes: false });
  expect(selection.match(/^(Host|#) .*/gm).slice(1)).toEqual(["Host tessaron-host-3", "Host Web-Server-1"]);
});

test("no value can start a directive of its own", async () => {
  const app = await startHeadless();
  const evil = "x\nProxyCommand evil\r\n[CONNECTION]\rHost=evil";
  const everywhere = {
    name: evil,
    group: evil,
    notes: evil,
    host: evil,
    username: evil,
    privateKeyPath: evil,
    termType: evil,
  };
  await saveHost(app, { name: "first" });
  await saveHost(app, { ...everywhere, protocol: "serial" });
  const { id } = await saveHost(app, {
    ...everywhere,
    autoTunnels: [{ localPort: 1, remoteHost: evil, remotePort: 2 }],
  });

  const config = await app.invoke("export_ssh_config");
  expect(config + (await app.invoke("export_xshell_xsh", { hostId: id }))).not.toMatch(/^(ProxyCommand|Host=evil)/m);
  expect(await resolved(config, "first")).toContain("hostname web.example");
});

test("OpenSSH logs in with the export through a jump host, and the import of it does too", async () => {
  const [bastion, target, app, other] = await Promise.all([startSshd(), startSshd(), startHeadless(), startHeadless()]);
  const jump = await app.saveHost(bastion, { name: "跳板机" });
  const { sessionId } = await app.connect(target, { name: "数据库", jumpHostId: jump.id });
  const config = await app.invoke("export_ssh_config", { sessionId });

  const unattended =
    "Host *\nStrictHostKeyChecking no\nUserKnownHostsFile /dev/null\nBatchMode yes\nIdentityAgent none\n";
  expect(await run("ssh", ["-F", asFile(config + unattended), "tessaron-host-2", "echo $HOME"])).toBe(
    `${target.home}\n`,
  );
  expect(await app.invoke("export_diagnostics_report")).toContain("Active Sessions: 1\n");

  expect(await other.failure("import_ssh_config")).toBe(`SSH config not found at ${other.home}/.ssh/config`);
  writeFiles(other.home, { ".ssh/config": config });
  const [first, second] = await other.invoke("import_ssh_config");
  expect(second.jumpHostId).toBe(first.id);
  await other.trusting(() => other.invoke("connect_host", { hostId: second.id }));
});

test("a session without a saved host is exported by itself", async () => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const { sessionId } = await app.trusting(() => app.invoke("quick_connect", { req: server.login }));
  const config = await app.invoke("export_ssh_config", { sessionId });
  expect(config).toMatch(/^# Exported active SSH session by Tessaron\nHost /);
  expect(await resolved(config, config.match(/^Host (.*)/m)[1])).toEqual(
    expect.arrayContaining([`port ${server.port}`, `identityfile ${server.key.path}`]),
  );
});

test("a session file reads back, and a bad one stops the import after those before it", async () => {
  const app = await startHeadless();
  const fields = {
    port: 2222,
    username: "me",
    authType: "private_key",
    privateKeyPath: "/k",
    keepaliveSec: 0,
    termType: "vt100",
  };
  const { id } = await saveHost(app, { ...fields, notes: "two\r\nlines" });
  const dir = writeFiles(tempDir(), {
    "db.backup.xsh": await app.invoke("export_xshell_xsh", { hostId: id }),
    "bad.xsh": "",
  });
  const [good, bad] = [join(dir, "db.backup.xsh"), join(dir, "bad.xsh")];

  expect(await app.invoke("import_xshell_sessions", { paths: [" ", good] })).toMatchObject([
    { ...fields, name: "db.backup", host: web.host, notes: "two lines", tags: ["xshell", "imported"] },
  ]);
  expect(await app.failure("import_xshell_sessions", { paths: [good, bad, good] })).toBe(
    `failed parsing Xshell session file ${bad}: Xshell .xsh file is missing [CONNECTION] Host`,
  );
  // The second is added beside the first under a name that does not pass for it.
  expect((await app.invoke("list_hosts")).map((host: Json) => host.name)).toEqual([
    "web",
    "db.backup",
    "db.backup (导入副本)",
  ]);
  expect(app.events("hosts-updated")).toHaveLength(2);
});

test("a text without hosts, or in no known format, is an error", async () => {
  const app = await startHeadless();
  const failure = (format: string, content: string) => app.failure("import_competitor_hosts", { format, content });
  expect(await failure(" CSV ", "Name,Host")).toBe("no valid host entries found in the provided  CSV  import content");
  expect(await failure("XML", "x")).toContain("unsupported import format 'xml'; expected auto, ");
});

test("an OpenSSH config that is no plain file, too large or not UTF-8 is refused at once", async () => {
  const app = await startHeadless();
  const folder = writeFiles(tempDir(), { latin1: "Host caf\xe9\n" });
  writeFileSync(join(folder, "latin1"), Buffer.from("Host caf\xe9\n", "latin1"));
  await run("mkfifo", [join(folder, "fifo")]);
  truncateSync(join(writeFiles(folder, { huge: "" }), "huge"), 17 << 20);
  const cases: [string, RegExp][] = [
    [join(folder, "fifo"), /^SSH config at .*fifo is not a file$/],
    ["/dev/zero", /^SSH config at \/dev\/zero is not a file$/],
    [folder, /is not a file$/],
    [join(folder, "huge"), /too large/i],
    [join(folder, "latin1"), /^stream did not contain valid UTF-8$/],
  ];
  for (const [customPath, error] of cases) {
    expect(await app.failure("import_ssh_config", { customPath })).toMatch(error);
  }
  expect(await app.invoke("list_hosts")).toEqual([]);
});

test("a MobaXterm session's gateway becomes its jump host, through which it logs in", async () => {
  const [bastion, target, app] = await Promise.all([startSshd(), startSshd(), startHeadless()]);
  const session = (name: string, key: string, gateway: string[]) =>
    `${name}=#109#0%${target.host}%${target.port}%${target.username}%%-1%-1%%${gateway.join("%")}%0%0%0%${key}%%-1%0%0%0%%1080%%0%0%1#F#0`;
  const content = [
    "[Bookmarks]",
    session("db", target.key.path, [bastion.host, String(bastion.port), bastion.username]),
    session("shared-key", "\\\\files\\keys\\id", ["", "22", ""]),
  ].join("\n");
  const hosts: Json[] = await app.invoke("import_competitor_hosts", { format: "mobaxterm", content });
  expect(hosts.map((host) => host.name)).toEqual([
    `跳板 ${bastion.username}@${bastion.host}:${bastion.port}`,
    "db",
    "shared-key",
  ]);
  const [gateway, db, shared] = hosts;
  expect(db).toMatchObject({ jumpHostId: gateway.id, privateKeyPath: target.key.path });
  expect(db.tags).not.toContain("incomplete");
  expect(shared).toMatchObject({ jumpHostId: null, privateKeyPath: null });
  expect(shared.tags).toContain("incomplete");
  expect(shared.notes).toContain("私钥路径 \\\\files\\keys\\id (是网络共享路径)");

  // Once the user gives the gateway its key, the host is reached through it.
  await app.invoke("upsert_host", { input: { ...gateway, authType: "private_key", privateKeyPath: bastion.key.path } });
  await app.trusting(() => app.invoke("connect_host", { hostId: db.id }));
  expect(bastion.log).toContain("Accepted publickey");
});

test("a hosts file names no key file or serial device that is not on this machine", async () => {
  const app = await startHeadless();
  const host = (name: string, privateKeyPath: string) => ({ ...web, name, authType: "private_key", privateKeyPath });
  const serial = (name: string, device: string) => ({ ...web, name, protocol: "serial", host: device, port: 0 });
  const file: Json[] = [
    host("local", "/home/me/.ssh/id"),
    host("share", "//files/keys/id"),
    host("device", "\\\\.\\pipe\\agent"),
    host("other-home", "~root/.ssh/id_rsa"),
    serial("adapter", "/dev/ttyUSB0"),
    serial("port-on-share", "\\\\files\\share\\COM3"),
    serial("other-terminal", "/dev/pts/0"),
    serial("a-file", "/home/me/.bashrc"),
  ];
  const stored: Json[] = await app.invoke("import_hosts_json", { jsonStr: JSON.stringify(file), merge: true });
  const byName = Object.fromEntries(stored.map((each) => [each.name, each]));
  expect(byName.local).toMatchObject({ privateKeyPath: "/home/me/.ssh/id" });
  expect(byName.adapter).toMatchObject({ host: "/dev/ttyUSB0" });
  for (const name of ["local", "adapter"]) expect(byName[name].tags).not.toContain("incomplete");
  for (const name of ["share", "device", "other-home"]) {
    expect(byName[name].privateKeyPath).toBeNull();
    expect(byName[name].tags).toContain("incomplete");
    expect(byName[name].notes).toContain(file.find((each) => each.name === name)?.privateKeyPath);
  }
  // The device is left out, so that a connection opens nothing until the user names a port.
  for (const name of ["port-on-share", "other-terminal", "a-file"]) {
    expect(byName[name].host).toBe("");
    expect(byName[name].tags).toContain("incomplete");
    expect(byName[name].notes).toContain(file.find((each) => each.name === name)?.host);
    expect(await app.failure("connect_host", { hostId: byName[name].id })).toContain("serial port device path");
  }
});
