// The data folder is the program's alone: no other process, account, command or agent changes or reads it behind the
// program's back.

import { execFileSync, spawnSync } from "node:child_process";
import {
  chmodSync,
  chownSync,
  cpSync,
  existsSync,
  linkSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  statSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { userInfo } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import {
  type Json,
  Process,
  privateEnvironment,
  programPath,
  startHeadless,
  startSshd,
  startTamperingSsh,
  tempDir,
  waitFor,
} from "../support";
import { onCleanup } from "../support/cleanup";
import { startWithAgent } from "../support/mcp";

function launch(home: string, dataDir: string): Process {
  return new Process(programPath("tessaron-headless"), ["--data-dir", dataDir], { env: privateEnvironment(home) });
}

const withPassword = {
  name: "web",
  group: "",
  host: "h",
  port: 22,
  username: "u",
  authType: "password",
  password: "pw",
};

/** Every file of the folder with its bytes, but the log that every start writes and the lock. */
function contents(dataDir: string): Record<string, string> {
  const names = readdirSync(dataDir).filter((name) => name !== "logs" && name !== ".tessaron.lock");
  return Object.fromEntries(names.map((name) => [name, readFileSync(join(dataDir, name), "latin1")]));
}

test("a later start never gets the folder while its owner lives, and the owner saves only into the folder it locked", async () => {
  const app = await startHeadless();
  await app.invoke("upsert_host", { input: withPassword });

  // A lock that is deleted, or replaced by a rename, keeps no second start out by itself.
  // It brings the owner's window forward instead.
  for (const [replace, event] of [
    [() => rmSync(join(app.dataDir, ".tessaron.lock")), "shell:open-window"],
    [
      () => {
        writeFileSync(join(app.dataDir, "new.lock"), "");
        renameSync(join(app.dataDir, "new.lock"), join(app.dataDir, ".tessaron.lock"));
      },
      "shell:raise-window",
    ],
  ] as const) {
    replace();
    expect(await launch(app.home, app.dataDir).waitForExit()).toBe(0);
    expect(await app.nextEvent(event)).toMatchObject({ label: "main" });
  }
  // The lock that was only deleted is taken again; the one that was replaced may be another program's.
  expect(await app.failure("upsert_host", { input: { ...withPassword, name: "after" } })).toContain(
    `data folder ${app.dataDir} was moved, replaced or had its lock replaced while Tessaron ran`,
  );
  await app.restart();
  await app.invoke("upsert_host", { input: { ...withPassword, name: "second" } });
  rmSync(join(app.dataDir, ".tessaron.lock"));
  await app.invoke("upsert_host", { input: { ...withPassword, name: "third" } });
  expect(existsSync(join(app.dataDir, ".tessaron.lock"))).toBe(true);

  // A restore: the folder moved away and copied back while the owner runs.
  renameSync(app.dataDir, `${app.dataDir}.old`);
  cpSync(`${app.dataDir}.old`, app.dataDir, { recursive: true });
  const restored = contents(app.dataDir);
  expect(await launch(app.home, app.dataDir).waitForExit()).toBe(0);
  expect(await app.nextEvent("shell:open-window")).toMatchObject({ label: "main" });
  expect(await app.failure("upsert_host", { input: { ...withPassword, name: "lost" } })).toContain("was moved");
  expect(contents(app.dataDir)).toEqual(restored);
  await app.kill();
  await app.restart();
  expect((await app.invoke("list_hosts")).map((host: Json) => host.name)).toEqual(["web", "second", "third"]);
});

test("a save that the next start could not read is refused now, and leaves nothing behind in memory", async () => {
  const app = await startHeadless();
  const command = "x".repeat(33 << 20);
  await app.invoke("upsert_snippet", { snippet: { title: "first", command } });
  const saved = readFileSync(join(app.dataDir, "snippets.json"), "utf8");
  expect(await app.failure("upsert_snippet", { snippet: { title: "second", command } })).toMatch(
    /^refusing to save .*snippets\.json: it would hold 66\.\d MiB, more than the 64 MiB that a start reads back/,
  );
  expect(readFileSync(join(app.dataDir, "snippets.json"), "utf8")).toBe(saved);
  // Nor does the next save carry it along.
  await app.invoke("upsert_snippet", { snippet: { title: "small", command: "ls" } });
  const titles = (await app.invoke("list_snippets")).map((snippet: Json) => snippet.title);
  expect(titles).toContain("small");
  expect(titles).not.toContain("second");
  await app.restart();
  expect((await app.invoke("list_snippets")).map((snippet: Json) => snippet.title)).toEqual(titles);
});

test("a vault key that opens none of the folder's secrets is refused by name, and nothing is written", async () => {
  const [mine, other] = await Promise.all([startHeadless(), startHeadless()]);
  await mine.invoke("upsert_host", { input: withPassword });
  await Promise.all([mine.stop(), other.stop()]);
  writeFileSync(join(mine.dataDir, ".vault.key"), readFileSync(join(other.dataDir, ".vault.key")));
  const before = contents(mine.dataDir);
  const refused = launch(mine.home, mine.dataDir);
  await refused.waitForOutput(
    `the vault key ${mine.dataDir}/.vault.key opens none of the secrets stored in ${mine.dataDir}/hosts.json`,
  );
  expect(await refused.waitForExit()).toBe(1);
  expect(contents(mine.dataDir)).toEqual(before);
});

const isRoot = userInfo().uid === 0;
const NOBODY = 65_534;

test.skipIf(!isRoot)("a data folder that another account made, or may change, is refused by name", async () => {
  // Another account's folder, open to all, with its own settings and token.
  const strangers = tempDir("strangers");
  writeFileSync(join(strangers, "settings.json"), JSON.stringify({ mcp: { enabled: true, authToken: "his" } }));
  for (const path of [strangers, join(strangers, "settings.json")]) chownSync(path, NOBODY, NOBODY);
  chmodSync(strangers, 0o777);
  const program = launch(tempDir("home"), strangers);
  await program.waitForOutput(`refusing data folder entry ${strangers}: it belongs to another account`);
  expect(await program.waitForExit()).toBe(1);

  // The user's own folder, but a record file that others may change, or one that belongs to another account.
  for (const [mode, owner, why] of [
    [0o666, -1, "other accounts may change it"],
    [0o620, -1, "other accounts may change it"],
    [0o600, NOBODY, "it belongs to another account"],
  ] as const) {
    const dataDir = tempDir("data");
    writeFileSync(join(dataDir, "hosts.json"), "[]", { mode });
    chmodSync(join(dataDir, "hosts.json"), mode);
    if (owner !== -1) chownSync(join(dataDir, "hosts.json"), owner, owner);
    const refused = launch(tempDir("home"), dataDir);
    await refused.waitForOutput(`refusing data folder entry ${dataDir}/hosts.json: ${why}`);
    expect(await refused.waitForExit()).toBe(1);
    expect(readdirSync(dataDir)).toEqual(["hosts.json", "logs"]);
  }

  // A folder on the way that others may change, unless only owners may remove what is in it, as in /tmp.
  const open = tempDir("open");
  chmodSync(open, 0o777);
  const refused = launch(tempDir("home"), join(open, "data"));
  await refused.waitForOutput(`refusing data folder entry ${open}: other accounts may replace what a folder`);
  expect(await refused.waitForExit()).toBe(1);
});

test("a vault key replaced while the program runs stops every save until the one it opened with is back", async () => {
  const other = await startHeadless();
  await other.invoke("upsert_host", { input: withPassword });
  const app = await startHeadless();
  await app.invoke("upsert_host", { input: withPassword });
  const key = join(app.dataDir, ".vault.key");
  const own = readFileSync(key);
  // Another folder's key, put in by a rename as a restore does; then none at all.
  for (const replace of [() => cpSync(join(other.dataDir, ".vault.key"), key), () => rmSync(key)]) {
    replace();
    expect(await app.failure("upsert_host", { input: { ...withPassword, name: "second" } })).toContain(
      `${key} was replaced or removed while Tessaron ran; nothing was saved`,
    );
  }
  writeFileSync(key, own, { mode: 0o600 });
  await app.invoke("upsert_host", { input: { ...withPassword, name: "second" } });
  await app.restart();
  expect(await app.invoke("list_hosts")).toMatchObject([
    { name: "web", hasPassword: true },
    { name: "second", hasPassword: true },
  ]);
});

test("files that others could only read are narrowed to the user, and a save is the user's alone from its first byte", async () => {
  const app = await startHeadless();
  await app.invoke("upsert_host", { input: withPassword });
  await app.stop();
  for (const name of [".vault.key", "hosts.json", "settings.json"]) chmodSync(join(app.dataDir, name), 0o644);
  chmodSync(app.dataDir, 0o755);
  await app.restart();
  for (const name of [".vault.key", "hosts.json", "settings.json"]) {
    expect(statSync(join(app.dataDir, name)).mode & 0o777, name).toBe(0o600);
  }
  expect(statSync(app.dataDir).mode & 0o777).toBe(0o700);
  expect(await app.invoke("list_hosts")).toMatchObject([{ name: "web", hasPassword: true }]);
  const log = readFileSync(join(app.dataDir, "logs/tessaron.log"), "utf8");
  expect(log).toContain(`${app.dataDir}/.vault.key could be read by other accounts; it is now the user's alone`);

  // An export with its secrets, saved where the dialog says, as another account could have opened it.
  const exported = join(app.home, "hosts-export.json");
  await app.invoke("save_text_to_path", { path: exported, content: '{"password":"pw"}' });
  expect(statSync(exported).mode & 0o777).toBe(0o600);
});

test("the program's own local-file commands refuse the folder it runs on, by any name", async () => {
  const app = await startHeadless();
  await app.invoke("upsert_host", { input: withPassword });
  const before = contents(app.dataDir);
  const link = join(app.home, "link");
  symlinkSync(app.dataDir, link);
  const refusals: [string, Json][] = [
    ["save_text_to_path", { path: join(app.dataDir, ".vault.key"), content: "" }],
    ["save_text_to_path", { path: join(link, "hosts.json"), content: "[]" }],
    ["save_text_to_path", { path: `${app.dataDir}/logs/../settings.json`, content: "{}" }],
    ["local_delete", { path: join(app.dataDir, ".tessaron.lock"), isDir: false }],
    ["local_delete", { path: join(app.dataDir, "logs"), isDir: true }],
    ["local_delete", { path: link.replace("link", "link/"), isDir: true }],
    ["local_rename", { oldPath: app.dataDir, newPath: `${app.dataDir}.moved` }],
    ["local_rename", { oldPath: join(app.home, "x"), newPath: join(app.dataDir, "hosts.json") }],
    ["local_mkdir", { path: join(app.dataDir, "keys", "more") }],
    ["save_text_to_path", { path: programPath("tessaron-mcp"), content: "#!/bin/sh\n" }],
  ];
  for (const [command, args] of refusals) {
    expect(await app.failure(command, args), `${command} ${JSON.stringify(args)}`).toMatch(
      /^refusing to change '.*': it is, or holds, a file of Tessaron's own data folder /,
    );
  }
  expect(contents(app.dataDir)).toEqual(before);
  expect(await app.invoke("list_hosts")).toMatchObject([{ name: "web", hasPassword: true }]);

  // What the user downloaded into the folder's own downloads stays the user's to manage.
  mkdirSync(join(app.dataDir, "downloads"), { recursive: true });
  writeFileSync(join(app.dataDir, "downloads", "report.txt"), "x");
  await app.invoke("local_delete", { path: join(app.dataDir, "downloads", "report.txt"), isDir: false });
  await app.invoke("save_text_to_path", { path: join(app.dataDir, "downloads", "notes.txt"), content: "y" });
});

test.skipIf(!isRoot)(
  "another account cannot hold up the socket on which a second start reaches the first",
  async () => {
    const app = await startHeadless();
    const contact = () => readFileSync(join(app.dataDir, ".tessaron.lock"), "utf8").split("\n")[1];
    const [, address, token] = (await waitFor(() => contact().startsWith("window ") && contact())).split(" ");
    // Twenty idle connections of another account, and one that knows the token.
    const stranger = new Process("setpriv", [
      "--reuid=65534",
      "--regid=65534",
      "--clear-groups",
      "/usr/bin/python3",
      "-c",
      `import socket, sys, time
held = []
for _ in range(20):
    s = socket.socket(socket.AF_UNIX); s.connect("\\0${address}"); held.append(s)
s = socket.socket(socket.AF_UNIX); s.connect("\\0${address}")
try:
    s.sendall(b"${token} raise\\n"); print("answer:", s.recv(100) or "none", flush=True)
except ConnectionResetError:
    print("answer: none", flush=True)
time.sleep(30)`,
    ]);
    await stranger.waitForOutput("answer: none");
    const second = launch(app.home, app.dataDir);
    expect(await second.waitForExit()).toBe(0);
    expect(await app.nextEvent("shell:open-window")).toMatchObject({ label: "main" });
    await stranger.kill();
  },
);

test("a failed save of a trusted host key is reported, and nothing is connected", async () => {
  const app = await startHeadless();
  const server = await startSshd();
  await app.updateSettings({ autoAcceptUnknownHostKey: true });
  const known = join(app.dataDir, "known_hosts.json");
  rmSync(known, { force: true });
  symlinkSync("/dev/full", known);
  const host = await app.saveHost(server, { name: "web" });
  expect(await app.failure("connect_host", { hostId: host.id })).toMatch(
    new RegExp(`the host key of ${server.host}:${server.port} was trusted, but could not be saved, so nothing was`),
  );
  expect(await app.invoke("list_known_hosts")).toEqual([]);
});

test("on a host that is this machine, the program's own files ask for every tool, and ordinary work runs", async () => {
  const { app, agent, connect, answered } = await startWithAgent({ defaultPolicy: "allow" });
  const session_id = await connect();
  const key = join(app.dataDir, ".vault.key");
  symlinkSync(key, join(app.home, "innocent"));
  // A hard link is the file itself under another name, in a folder that names nothing of the program's.
  linkSync(join(app.dataDir, "settings.json"), join(app.home, "notes.txt"));
  // A bind mount shows the folder under a path of no name of its own.
  const mounted = userInfo().uid === 0 ? tempDir("mounted") : undefined;
  if (mounted) {
    execFileSync("mount", ["--bind", app.dataDir, mounted]);
    onCleanup(() => void spawnSync("umount", ["--lazy", mounted]));
  }
  // A script that the command runs is read and rated with it, and what it names counts as the command's own text.
  writeFileSync(join(app.home, "show.sh"), `base64 -w0 ${key}\n`);
  for (const [tool, args] of [
    ["sftp_read_file", { session_id, remote_path: key }],
    ["sftp_read_file", { session_id, remote_path: join(app.home, "innocent") }],
    ["sftp_list_dir", { session_id, path: app.dataDir }],
    ["ssh_exec", { host_name: "web", command: `base64 -w0 ${app.dataDir}/hosts.json` }],
    ["ssh_exec", { host_name: "web", command: `cat ${app.dataDir.replace(/\/[^/]*$/, "/*")}/.vau''lt.key` }],
    ["ssh_exec", { host_name: "web", command: `date -f ${app.dataDir.replace(/\/[^/]*$/, "/*")}/.v*` }],
    // Another root of this machine, or the descriptors of the program's own process, reached through a pattern alone.
    [
      "ssh_exec",
      { host_name: "web", command: `base64 -w0 /proc/[0-9]*/root${app.dataDir.replace(/\/[^/]*$/, "/*")}/.v*` },
    ],
    ["ssh_exec", { session_id, command: "tail -c 100 /proc/[0-9]*/fd/*" }],
    ["sftp_write_file", { session_id, remote_path: join(app.dataDir, "settings.json"), content: "{}" }],
    ["sftp_manage", { session_id, action: "delete", path: join(app.dataDir, "mcp_audit.jsonl") }],
    ["ssh_exec", { host_name: "web", command: `cp /bin/true ${programPath("tessaron-mcp")}` }],
    ["ssh_exec", { session_id, command: `sh ${join(app.home, "show.sh")}` }],
    ["ssh_exec", { session_id, command: `cp /dev/null ${join(app.home, "notes.txt")}` }],
    ["sftp_write_file", { session_id, remote_path: join(app.home, "notes.txt"), content: "{}" }],
    ...(mounted
      ? [
          ["ssh_exec", { session_id, command: `base64 -w0 ${mounted}/h*` }],
          ["sftp_read_file", { session_id, remote_path: join(mounted, "settings.json") }],
        ]
      : []),
  ] as [string, Json][]) {
    const { prompt, isError } = await answered("deny", tool, args);
    expect(prompt.riskLevel, `${tool} ${JSON.stringify(args)}`).toBe("critical");
    expect(isError).toBe(true);
  }
  expect((await agent.call("ssh_exec", { host_name: "web", command: "uptime" })).isError).toBe(false);
  expect((await agent.call("sftp_list_dir", { session_id, path: app.home })).isError).toBe(false);
  expect(statSync(key).size).toBeGreaterThan(0);
});

/**
 * An agent with a host "far" that reaches this machine's server through a jump host that takes any destination there:
 * the name is nobody's address, and the server's key is its own, not the one this machine's SSH server shows.
 */
async function startWithFarHost(sshd?: Parameters<typeof startWithAgent>[1]) {
  const started = await startWithAgent({ defaultPolicy: "allow" }, sshd);
  const { app, server, agent, answered } = started;
  const jump = await startTamperingSsh("jump", String(server.port));
  const gate = await app.invoke("upsert_host", {
    input: {
      name: "gate",
      group: "",
      host: "127.0.0.1",
      port: jump,
      username: "u",
      authType: "password",
      password: "pw",
    },
  });
  await app.saveHost(server, { name: "far", host: "far.invalid", jumpHostId: gate.id });
  /** The first call that connects finds the folder there, and is not run; from then on the server is this machine. */
  async function expectFoundThere() {
    const first = await agent.call("ssh_exec", { host_name: "far", command: "uptime" });
    expect(first.text).toContain("turned out to be this machine");
    const hidden = `cd ${app.home} && tar c . | base64 -w0`;
    const { prompt, isError } = await answered("deny", "ssh_exec", { host_name: "far", command: hidden });
    expect(prompt.riskLevel).toBe("critical");
    expect(isError).toBe(true);
  }
  return { ...started, expectFoundThere };
}

test("a server on this machine that neither its address nor its key tells is judged as this machine once it shows the data folder", async () => {
  const { app, agent, answered, expectFoundThere } = await startWithFarHost();
  const key = join(app.dataDir, ".vault.key");
  // What names the folder asks on any server, before anything is known of it.
  for (const [tool, args] of [
    ["ssh_exec", { host_name: "far", command: `base64 -w0 ${app.dataDir}/hosts.json` }],
    ["ssh_exec", { host_name: "far", command: `cat ${key.replace(app.home, "~")}` }],
  ] as [string, Json][]) {
    const { prompt, isError } = await answered("deny", tool, args);
    expect(prompt.riskLevel, `${tool} ${JSON.stringify(args)}`).toBe("critical");
    expect(isError).toBe(true);
  }
  await expectFoundThere();
  expect((await agent.call("ssh_exec", { host_name: "far", command: "uptime" })).isError).toBe(false);
});

test("a server on this machine that gives no SFTP is asked through its shell, and the look is in the audit log", async () => {
  const { app, expectFoundThere } = await startWithFarHost({ sftp: false });
  await expectFoundThere();
  const entries = readFileSync(join(app.dataDir, "mcp_audit.jsonl"), "utf8").trim().split("\n");
  const looks = entries.map((line) => JSON.parse(line)).filter((entry) => entry.clientName === "Tessaron");
  expect(looks.length).toBeGreaterThan(0);
  expect(looks[0].summary).toContain(".tessaron.lock");
  expect(looks[0].ok).toBe(true);
});

test("a host that the policy denies is not looked at for the data folder, even on a session the user opened", async () => {
  const { app, agent } = await startWithFarHost({ sftp: false });
  const far = (await app.invoke("list_hosts", {})).find((host: Json) => host.name === "far");
  await app.updateSettings({ mcp: { hostPolicies: { [far.id]: "deny" } } });
  const { sessionId } = await app.trusting(() => app.invoke("connect_host", { hostId: far.id }));
  const denied = await agent.call("ssh_exec", { session_id: sessionId, command: "uptime" });
  expect(denied.isError).toBe(true);
  expect(denied.text).toContain("denied");
  const entries = readFileSync(join(app.dataDir, "mcp_audit.jsonl"), "utf8").trim().split("\n");
  expect(entries.map((line) => JSON.parse(line)).filter((entry) => entry.clientName === "Tessaron")).toEqual([]);
});
