import { randomUUID } from "node:crypto";
import {
  chmodSync,
  chownSync,
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { basename, dirname, join } from "node:path";
import { expect, test } from "vitest";
import { type Json, startRelay, tempDir, writeFiles } from "../support";
import { readAuditLog, startWithAgent } from "../support/mcp";
import { installServerTools } from "../support/server-tools";
import { tampering } from "../support/sftp";

const start = (mcp = {}) => startWithAgent({ defaultPolicy: "allow", requireApprovalForHighRisk: false, ...mcp });

test("the official client runs every tool of the catalogue against a real server", async () => {
  const { app, server, host, agent, succeed } = await start();
  // With the listing the client checks every result against its tool's output schema.
  await agent.client.listTools();
  installServerTools(server).setCrontab("0 3 * * * backup\n");
  const snippet = { title: "Greet", category: "Mine", command: "echo {{who}} {{n:5}} {{.Names}}" };
  await app.invoke("upsert_snippet", { snippet });
  const local = writeFiles(tempDir(), { "up/a.txt": "a", "up/sub/b.txt": "b" });
  const hostLabel = `web (${server.username}@127.0.0.1:${server.port})`;

  const first = await agent.call("ssh_exec", { host_name: "WEB", command: "pwd; echo e >&2; exit 3", cwd: "/usr" });
  expect(first.value).toMatchObject({ autoConnected: true, exitCode: 3, stdout: "/usr\n", stderr: "e\n", hostLabel });
  expect(first.text).toBe(JSON.stringify(first.value, Object.keys(first.value).sort(), 2));
  const session_id = first.value.sessionId;
  const check = async (tool: string, args: Json, expected: Json) => {
    const result = await succeed(tool, { session_id, ...args });
    expect(result, tool).toMatchObject(expected);
    return result;
  };

  await check("list_hosts", { query: "WE" }, { count: 1, hosts: [{ id: host.id }] });
  await check("list_sessions", {}, { count: 1, sessions: [{ sessionId: session_id, sourceHostId: host.id }] });
  await check("ssh_connect", { session_id: " ", host_id: host.id }, { sessionId: session_id, homeDir: "" });
  const script = { script: 'echo "$A $_N"\npwd', env: { A: "it's $x", _N: 5, SKIPPED: null }, cwd: "/usr" };
  await check("ssh_exec_script", script, { stdout: "it's $x 5\n/usr\n", autoConnected: false });
  await check("list_snippets", { category: "MINE" }, { count: 1, snippets: [snippet] });
  await check("run_snippet", { title: "gree", variables: { who: "you" } }, { stdout: "you 5 {{.Names}}\n" });

  await check("sftp_manage", { action: "mkdir", path: "d/e" }, { ok: true, backupPath: null });
  await check("sftp_write_file", { remote_path: "d/f", content: " 一\n" }, { bytes: 5, backupPath: null });
  const { backupPath } = await check("sftp_write_file", { remote_path: "d/f", content: "" }, { written: true });
  await check("sftp_rollback", { backup_path: backupPath, target_path: "d/f" }, { restored: true, bytes: 5 });
  await check("sftp_read_file", { remote_path: "d/f" }, { content: " 一\n" });
  await check("sftp_manage", { action: "chmod", path: "d/f", mode: "640" }, { ok: true });
  await check("sftp_list_dir", { path: "d" }, { count: 2, entries: [{ name: "e" }, { permissionsOctal: "640" }] });
  await check("sftp_upload", { local_paths: [join(local, "up"), 5], remote_dir: "d" }, { completed: 2, failed: 0 });
  await check("sftp_download", { remote_path: "d/up", local_dir: join(local, "down") }, { completed: 2, failed: 0 });
  expect(readFileSync(join(local, "down/up/sub/b.txt"), "utf8")).toBe("b");
  await app.nextEvent("transfer-progress", (task) => task.direction === "download" && task.status === "completed");
  await check("sftp_manage", { action: "delete", path: "d" }, { backupPath: null });
  expect(existsSync(join(server.home, "d"))).toBe(false);

  await check("server_telemetry", {}, { sessionId: session_id, memTotalKb: expect.any(Number) });
  await check("diagnose_host", {}, { overallStatus: expect.any(String), telemetry: { sessionId: session_id } });
  await check("docker_inspect", { session_id: null, host_name: host.id }, { total: 2, running: 1 });
  await check("systemd_list", {}, { total: 2, failedCount: 1, failedOnly: false });
  await check("crontab_list", {}, { enabledCount: 1, jobs: [{ command: "backup" }] });
  await check("ssh_disconnect", {}, { disconnected: true });
  await check("ssh_disconnect", {}, { disconnected: true, hostLabel: `session:${session_id}` });

  const audited = readAuditLog(app.dataDir);
  const { tools } = await agent.client.listTools();
  expect(new Set(audited.map((entry) => entry.tool))).toEqual(new Set(tools.map((tool) => tool.name)));
  expect(audited.filter((entry) => !entry.ok || entry.decision !== "allow")).toEqual([]);
  expect(app.events("sessions-updated")).not.toEqual([]);
});

test("failures reach the agent with their codes", async () => {
  const { app, agent, connect } = await start();
  const session_id = await connect();
  const big = join(writeFiles(tempDir(), { "big.sh": "#".repeat((2 << 20) + 1) }), "big.sh");
  const cases: [string, Json, string][] = [
    ["SSH_EXEC", {}, "[TOOL_ERROR] unknown MCP tool: 'SSH_EXEC' (tool: SSH_EXEC)."],
    ["ssh_exec", { command: 5 }, "[INVALID_ARGUMENTS] missing required argument 'command'. Next step: "],
    ["ssh_exec", { command: "ls" }, "either session_id, host_id, or host_name must be provided"],
    ["ssh_exec", { command: "ls", host_name: "{id}" }, "[HOST_NOT_FOUND] Saved host 'saved host matching '{id}' not"],
    ["ssh_exec", { command: "ls", session_id: "gone" }, "[SESSION_NOT_FOUND] "],
    [
      "ssh_exec",
      { session_id, command: "sleep 60", timeout_sec: 0 },
      "[TRANSFER_TIMEOUT] remote command timed out after 1s",
    ],
    ["ssh_exec", { session_id, command: "shred\0x" }, "invalid NUL byte in command"],
    ["ssh_exec_script", { session_id, local_script_path: big }, "[SCRIPT_TOO_LARGE] "],
    ["ssh_exec_script", { session_id, script: "id", env: { "A;id": "" } }, "invalid environment variable name: 'A;id'"],
    ["ssh_exec_script", { session_id, script: "id", interpreter: "a\nb" }, "invalid script interpreter"],
    ["run_snippet", { session_id, title: "no such" }, "[SNIPPET_NOT_FOUND] "],
    ["server_telemetry", { host_name: "web" }, "missing required argument 'session_id'"],
    ["docker_inspect", { host_name: "we" }, "saved host not found: 'we'"],
    ["sftp_manage", { session_id, action: "Delete", path: "a" }, "unsupported sftp_manage action: 'Delete'"],
    ["sftp_upload", { session_id, remote_dir: ".", local_paths: [1] }, "local_paths must be a non-empty array"],
    [
      "sftp_rollback",
      { session_id, backup_path: "/tmp/.tessaron-mcp-backups/../x", target_path: "a" },
      "INVALID_BACKUP_PATH",
    ],
  ];
  for (const [tool, args, text] of cases) {
    expect(await agent.call(tool, args)).toMatchObject({ isError: true, text: expect.stringContaining(text) });
  }
  expect(readAuditLog(app.dataDir).filter((entry) => entry.error && !entry.ok)).toHaveLength(cases.length);
});

test("a script says what stopped it: a call that could not be made, the switch, a channel that never opened", async () => {
  const { app, server, agent, succeed } = await start();
  const missing = join(tempDir(), "missing.sh");
  expect((await agent.call("ssh_exec_script", { host_name: "web", local_script_path: missing })).isError).toBe(true);
  // Though the policy would have let it run, a call that could not be prepared is a refused one.
  expect(readAuditLog(app.dataDir).at(-1)).toMatchObject({ decision: "denied", riskLevel: "medium", ok: false });

  const relay = await startRelay(server.port);
  await app.saveHost(server, { name: "far", port: relay.port });
  const { sessionId } = await succeed("ssh_connect", { host_name: "far" });
  relay.freeze();
  expect(await agent.call("ssh_exec_script", { session_id: sessionId, script: "id" })).toMatchObject({
    isError: true,
    text: expect.stringMatching(/^\[TRANSFER_TIMEOUT\] opening script channel timed out/),
  });
  relay.thaw();

  await app.updateSettings({ mcp: { allowExec: false } });
  for (const [tool, args, what] of [
    ["ssh_exec_script", { host_name: "web", script: "id" }, "script"],
    ["ssh_exec", { host_name: "web", command: "id" }, "command"],
  ] as const) {
    expect((await agent.call(tool, args)).text).toMatch(
      new RegExp(`^\\[EXEC_DISABLED\\] MCP ${what} execution is disabled by Tessaron settings \\(allowExec = false\\)`),
    );
  }
}, 60_000);

test("output is redacted and capped, and a secret that the summary cuts stays hidden", async () => {
  const { app, succeed } = await start();
  const token = `ghp_${"a".repeat(36)}`;
  const echo = { host_name: "web", command: `echo ${"x".repeat(50)} ${token}` };
  expect((await succeed("ssh_exec", echo)).stdout).toContain("[REDACTED_GH_TOKEN]");
  await app.updateSettings({ mcp: { redactOutputSecrets: false } });
  expect((await succeed("ssh_exec", echo)).stdout).toContain(token);
  expect(JSON.stringify(readAuditLog(app.dataDir))).not.toContain("ghp_a");

  const flood = await succeed("ssh_exec", { host_name: "web", command: "yes abcdefg | head -c 11000000" });
  expect([flood.truncated, flood.hint]).toEqual([true, expect.stringContaining("Narrow the command")]);
});

test("backups are private from the requests that make them, and a folder of somebody else's is not used", async () => {
  const { server, agent, succeed, connect } = await startWithAgent(
    { defaultPolicy: "allow", requireApprovalForHighRisk: false },
    tampering("logs-creations"),
  );
  const session_id = await connect();
  const conf = join(server.home, "app.conf");
  writeFileSync(conf, "old");
  chmodSync(conf, 0o640);
  const { backupPath } = await succeed("sftp_write_file", { session_id, remote_path: conf, content: "new" });
  const creations = () =>
    readFileSync(join(server.home, ".creations"), "utf8")
      .trim()
      .split("\n")
      .map((line) => JSON.parse(line));
  const folder = dirname(backupPath);
  expect(creations()).toEqual([
    { type: "mkdir", path: folder, mode: 0o700 },
    { type: "open", path: backupPath, mode: 0o600 },
    // The account's alone until it has the old file's owner and group, which may let others read it.
    { type: "open", path: expect.stringMatching(/\/app\.conf\.\w+\.tessaron\.part$/), mode: 0o600 },
  ]);
  expect([readFileSync(backupPath, "utf8"), readFileSync(conf, "utf8"), statSync(conf).mode & 0o777]).toEqual([
    "old",
    "new",
    0o640,
  ]);

  rmSync(folder, { recursive: true });
  mkdirSync(folder, { mode: 0o777 });
  chmodSync(folder, 0o777);
  chownSync(folder, 65534, 65534);
  expect(await succeed("sftp_write_file", { session_id, remote_path: conf, content: "newer" })).toMatchObject({
    backupPath: null,
    backupMissed: expect.stringContaining("is somebody else's"),
    written: true,
  });
  expect(readdirSync(folder)).toEqual([]);
  // Nor is it rolled back from, though it has the place and the look of the home's own.
  const theirs = join(folder, "20260101-000000_app.conf");
  writeFileSync(theirs, "theirs");
  chownSync(theirs, 65534, 65534);
  chmodSync(folder, 0o700);
  expect(await agent.call("sftp_rollback", { session_id, backup_path: theirs, target_path: conf })).toMatchObject({
    isError: true,
    text: expect.stringContaining("somebody else's"),
  });
  expect(readFileSync(conf, "utf8")).toBe("newer");

  // A link in its place leads to no folder in which anything is made.
  const elsewhere = join(server.home, "elsewhere");
  mkdirSync(elsewhere);
  rmSync(folder, { recursive: true });
  symlinkSync(elsewhere, folder);
  const earlier = creations().length;
  expect(await succeed("sftp_write_file", { session_id, remote_path: conf, content: "newest" })).toMatchObject({
    backupPath: null,
    backupMissed: expect.stringContaining("is not a folder"),
    written: true,
  });
  expect(readdirSync(elsewhere)).toEqual([]);
  expect(
    creations()
      .slice(earlier)
      .filter(({ path }) => path.startsWith(`${folder}/`)),
  ).toEqual([]);

  // A file that cannot be copied whole goes without a copy, and the answer says so; what is not there yet, or is a
  // folder, has nothing to lose.
  const large = join(server.home, "large.log");
  writeFileSync(large, Buffer.alloc(3 << 20, 120));
  expect(await succeed("sftp_manage", { session_id, action: "delete", path: large })).toMatchObject({
    backupPath: null,
    backupMissed: expect.stringContaining("too large"),
    ok: true,
  });
  mkdirSync(join(server.home, "logs"));
  const unmissed: [string, Record<string, unknown>][] = [
    ["sftp_write_file", { remote_path: join(server.home, "fresh.conf"), content: "x" }],
    ["sftp_manage", { action: "rename", path: join(server.home, "logs"), new_path: join(server.home, "old-logs") }],
  ];
  for (const [tool, args] of unmissed) {
    expect(await succeed(tool, { session_id, ...args }), tool).not.toHaveProperty("backupMissed");
  }
});

test("where the home is unknown, each backup has a folder that nobody could make first, and only it is rolled back from", async () => {
  const { server, agent, succeed, connect } = await startWithAgent(
    { defaultPolicy: "allow", requireApprovalForHighRisk: false },
    tampering("odd-home"),
  );
  const session_id = await connect();
  const conf = join(server.home, "app.conf");
  writeFileSync(conf, "old");
  const backups: string[] = [];
  for (const content of ["new", "newer"]) {
    const written = await succeed("sftp_write_file", { session_id, remote_path: conf, content });
    expect(written).not.toHaveProperty("backupMissed");
    backups.push(written.backupPath);
  }
  // Another account's folder of the same look, private to it, holding a copy of the same name.
  const planted = `/tmp/.tessaron-mcp-backups-${randomUUID().slice(0, 18)}`;
  mkdirSync(planted, { mode: 0o700 });
  writeFileSync(join(planted, basename(backups[0])), "theirs", { mode: 0o600 });
  try {
    for (const backup of backups) {
      expect(backup).toMatch(/^\/tmp\/\.tessaron-mcp-backups-[0-9a-f-]{18}\/\d{8}-\d{6}_app\.conf$/);
      expect([dirname(backup), backup].map((path) => statSync(path).mode & 0o777)).toEqual([0o700, 0o600]);
    }
    expect(dirname(backups[0])).not.toBe(dirname(backups[1]));
    const rollback = (backup_path: string) =>
      agent.call("sftp_rollback", { session_id, backup_path, target_path: conf });
    for (const backup_path of [
      join(planted, basename(backups[0])),
      "/tmp/.tessaron-mcp-backups/20260101-000000_app.conf",
    ]) {
      expect(await rollback(backup_path), backup_path).toMatchObject({
        isError: true,
        text: expect.stringContaining("INVALID_BACKUP_PATH"),
      });
    }
    expect(readFileSync(conf, "utf8")).toBe("newer");
    expect(await rollback(backups[0])).toMatchObject({ isError: false });
    expect(readFileSync(conf, "utf8")).toBe("old");
    // Where the server's /tmp lets others take away what it holds, a folder of theirs in the place of one it made.
    rmSync(dirname(backups[1]), { recursive: true });
    mkdirSync(dirname(backups[1]), { mode: 0o700 });
    writeFileSync(backups[1], "theirs", { mode: 0o600 });
    for (const path of [backups[1], dirname(backups[1])]) chownSync(path, 65534, 65534);
    expect(await rollback(backups[1])).toMatchObject({
      isError: true,
      text: expect.stringContaining("somebody else's"),
    });
    expect(readFileSync(conf, "utf8")).toBe("old");
  } finally {
    for (const folder of [planted, ...backups.map((backup) => dirname(backup))]) rmSync(folder, { recursive: true });
  }
});

test("a fresh backup folder that another account swaps for its own as the copy is made holds no backup of the user's", async () => {
  const { server, agent, succeed, connect } = await startWithAgent(
    { defaultPolicy: "allow", requireApprovalForHighRisk: false },
    tampering("odd-home-swapped-backup"),
  );
  const session_id = await connect();
  const conf = join(server.home, "app.conf");
  writeFileSync(conf, "old");
  const written = await succeed("sftp_write_file", { session_id, remote_path: conf, content: "new" });
  expect(written).toMatchObject({ backupPath: null, backupMissed: expect.stringContaining("somebody else's") });
  const swapped = readFileSync(join(server.home, ".swapped"), "utf8").trim().split("\n");
  try {
    expect(swapped).toHaveLength(1);
    // Nothing of the old file was written once the folder was not the one checked.
    const [made] = readdirSync(`${swapped[0]}.moved`);
    expect(readFileSync(join(`${swapped[0]}.moved`, made), "utf8")).toBe("");
    // Theirs, under the name that the backup was given, is no backup to roll back from.
    const theirs = join(swapped[0], made);
    expect(await agent.call("sftp_rollback", { session_id, backup_path: theirs, target_path: conf })).toMatchObject({
      isError: true,
      text: expect.stringContaining("INVALID_BACKUP_PATH"),
    });
    expect(readFileSync(conf, "utf8")).toBe("new");
  } finally {
    for (const folder of swapped)
      for (const made of [folder, `${folder}.moved`]) rmSync(made, { recursive: true, force: true });
  }
});

test("backups keep bytes, are private, and do not replace each other", async () => {
  const { server, succeed, connect } = await start();
  const session_id = await connect();
  const file = join(server.home, "x..y 一");
  const backups: string[] = [];
  for (let round = 0; round < 3; round++) {
    writeFileSync(file, Buffer.from([0xff, 0xfe, round]));
    backups.push((await succeed("sftp_manage", { session_id, action: "delete", path: file })).backupPath);
  }
  expect(backups[0]).toMatch(new RegExp(`^${server.home}/.tessaron-mcp-backups/\\d{8}-\\d{6}_x..y__$`));
  expect([dirname(backups[0]), backups[0]].map((path) => statSync(path).mode & 0o777)).toEqual([0o700, 0o600]);
  for (const [round, backup_path] of backups.entries()) {
    await succeed("sftp_rollback", { session_id, backup_path, target_path: file });
    expect([...readFileSync(file)]).toEqual([0xff, 0xfe, round]);
  }
});

test("failed units are found beyond the listing's cap", async () => {
  const { server, succeed } = await start();
  server.account.standIn(
    "systemctl",
    `case "$*" in *--state=failed*) ;; *) seq -f 'a%g.service loaded active running' 200 ;; esac
     echo 'z.service loaded failed failed'`,
  );
  const { services } = await succeed("systemd_list", { host_name: "web", failed_only: true });
  expect(services).toMatchObject([{ unit: "z.service" }]);
});
