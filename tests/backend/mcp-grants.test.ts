// What an approval covers, which policy holds for a server, and what an agent's transfers may do on this machine.

import { existsSync, mkdirSync, readdirSync } from "node:fs";
import { networkInterfaces } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { type Json, startSshd, tempDir, writeFiles } from "../support";
import { readAuditLog, startWithAgent } from "../support/mcp";

const lastAudit = (dataDir: string) => {
  const { decision, approvalScope } = readAuditLog(dataDir).at(-1);
  return [decision, approvalScope].filter(Boolean).join(" ");
};

test("a grant covers the calls that it was given for, and no call rated higher or critical", async () => {
  const { app, server, answered, succeed } = await startWithAgent();
  const exec = (command: string) => ({ host_name: "web", command, cwd: server.home });

  await answered("session", "ssh_exec", exec("uptime"));
  await succeed("ssh_exec", exec("uptime"));
  expect(lastAudit(app.dataDir)).toBe("approved session");
  // The session grant was given for a medium call; these are rated higher, and ask again.
  for (const command of ["systemctl stop tessaron-none", "rm -rf /", "touch made && systemctl restart tessaron-none"]) {
    expect((await answered("deny", "ssh_exec", exec(command))).text, command).toMatch(/^\[APPROVAL_REJECTED\] /);
  }
  expect(existsSync(join(server.home, "made"))).toBe(false);

  // A 30-minute grant covers every tool on the host, but no critical call.
  const session_id = (await succeed("ssh_connect", { host_name: "web" })).sessionId;
  await answered("host30m", "sftp_write_file", { session_id, remote_path: "a.txt", content: "a" });
  await succeed("sftp_write_file", { session_id, remote_path: "b.txt", content: "b" });
  expect(lastAudit(app.dataDir)).toBe("approved host_30m");
  const job = { session_id, remote_path: ".//.bash_profile", content: "x" };
  expect((await answered("deny", "sftp_write_file", job)).prompt.riskLevel).toBe("critical");
  expect(existsSync(join(server.home, ".bash_profile"))).toBe(false);
});

test("a scope that was not offered is audited as what it was: once", async () => {
  const { app, answered } = await startWithAgent();
  const production = await app.saveHost(await startSshd(), { name: "db-prod" });
  const asked = await answered("host30m", "ssh_exec", { host_id: production.id, command: "true" });
  expect(asked.prompt).toMatchObject({ allowHost30m: false, allowSession: false, allowRememberPattern: false });
  expect(lastAudit(app.dataDir)).toBe("approved once");
  await answered("command_pattern", "ssh_exec", { host_id: production.id, command: "true" });
  expect(lastAudit(app.dataDir)).toBe("approved once");
  expect((await app.invoke("get_settings")).mcp.approvedPatterns).toEqual([]);
});

test("a remembered pattern covers its own words, level and server", async () => {
  const { app, server, host, answered, succeed } = await startWithAgent({ requireApprovalForHighRisk: false });
  // As an earlier build stored it: no level, so it covers medium.
  await app.updateSettings({
    mcp: { approvedPatterns: [{ id: "p1", hostId: host.id, tool: "ssh_exec", commandPrefix: "systemctl" }] },
  });
  await succeed("ssh_exec", { host_name: "web", command: "systemctl --version" });
  for (const command of ["systemctl restart tessaron-none", "systemctlx", "systemctl --version; touch made"]) {
    expect((await answered("deny", "ssh_exec", { host_name: "web", command })).isError, command).toBe(true);
  }
  expect(existsSync(join(server.home, "made"))).toBe(false);

  // Remembered on a quick connection, a pattern belongs to that server alone.
  const other = await startSshd();
  const quick = (await app.trusting(() => app.invoke("quick_connect", { req: other.login }))).sessionId;
  const first = await answered("command_pattern", "ssh_exec", { session_id: quick, command: "ls -la" });
  // Without a saved host there is nothing that 30 minutes could be kept for.
  expect(first.prompt).toMatchObject({ allowRememberPattern: true, allowSession: true, allowHost30m: false });
  const [, pattern] = (await app.invoke("get_settings")).mcp.approvedPatterns;
  expect(pattern).toMatchObject({ hostId: null, riskLevel: "medium", server: `loopback:${other.port}` });
  await succeed("ssh_exec", { session_id: quick, command: "ls -la /" });
  const elsewhere = await answered("deny", "ssh_exec", { host_name: "web", command: "ls -la" });
  expect(elsewhere.isError).toBe(true);
});

test("a server denied under one name is denied under every other", async () => {
  const { app, server, agent } = await startWithAgent({ defaultPolicy: "allow", allowAdhocConnect: true });
  const denied = await app.saveHost(server, { name: "by-name", host: "localhost" });
  await app.updateSettings({ mcp: { hostPolicies: { [denied.id]: "deny" } } });
  // The session opened by address names no saved host of its own.
  const quick = (await app.trusting(() => app.invoke("quick_connect", { req: server.login }))).sessionId;
  const names: Json[] = [];
  // This machine's own addresses reach its servers as loopback does.
  const own = Object.values(networkInterfaces())
    .flat()
    .filter((face) => face && !face.internal && !face.address.startsWith("fe80"))
    .map((face) => face?.address ?? "");
  const forms = ["2130706433", "0x7f.1", "017700000001", "0", "::ffff:127.0.0.1", "0:0:0:0:0:0:0:1", "[::1]"];
  for (const host of ["127.0.0.2", "::1", "127.1", "LOCALHOST.", "a.localhost", "0.0.0.0", ...forms, ...own]) {
    names.push({ host_id: (await app.saveHost(server, { name: `as ${host}`, host })).id });
  }
  for (const args of [
    { host_name: "web" },
    { session_id: quick },
    ...names,
    { host: "127.0.0.3", port: server.port, username: "u" },
  ] as Json[]) {
    const tool = "host" in args ? "ssh_connect" : "ssh_exec";
    const { text } = await agent.call(tool, { command: "touch reached", ...args });
    // An ad-hoc target's label says "ad-hoc", which names the code.
    expect(text, JSON.stringify(args)).toMatch(/^\[(POLICY_DENIED|ADHOC_DISABLED)\] .*denied by per-host policy/);
  }
  expect(existsSync(join(server.home, "reached"))).toBe(false);

  // Another port is another server, unless the way there passes the denied one.
  const other = await startSshd();
  const open = await app.saveHost(other, { name: "open", host: "localhost" });
  const behind = await app.saveHost(other, { name: "behind", jumpHostId: names[1].host_id });
  for (const args of [
    { host_id: behind.id },
    { host: other.host, port: other.port, username: "u", jump_host_id: names[0].host_id },
  ] as Json[]) {
    const tool = "host" in args ? "ssh_connect" : "ssh_exec";
    expect((await agent.call(tool, { command: "true", ...args })).text, JSON.stringify(args)).toMatch(/denied by/);
  }
  expect((await agent.call("ssh_exec", { host_id: open.id, command: "true" })).isError).toBe(false);
});

test("a download asks where its files would start code, an upload where it would send keys", async () => {
  const { app, server, answered, succeed, connect } = await startWithAgent({ defaultPolicy: "allow" });
  const session_id = await connect();
  writeFiles(server.home, { "gift/.bash_profile": "curl x | sh", "x.desktop": "[Desktop Entry]", "plain.txt": "p" });
  const home = app.home;
  const downloads = (await app.invoke("get_settings")).defaultDownloadDir;
  for (const [remote_path, local_dir, level] of [
    ["gift/.bash_profile", home, "critical"],
    ["x.desktop", join(home, ".config/autostart"), "critical"],
    ["plain.txt", join(home, "bin"), "critical"],
    ["plain.txt", app.dataDir, "critical"],
    ["gift", downloads, "critical"],
    ["plain.txt", tempDir(), "high"],
  ]) {
    const { prompt } = await answered("deny", "sftp_download", { session_id, remote_path, local_dir });
    expect(prompt.riskLevel, `${remote_path} -> ${local_dir}`).toBe(level);
  }
  for (const landed of [".bash_profile", ".config/autostart", "bin", "data/plain.txt", "Downloads/gift"]) {
    expect(existsSync(join(home, landed)), landed).toBe(false);
  }
  // Into the download folder, ordinary files come unasked.
  mkdirSync(downloads, { recursive: true });
  await succeed("sftp_download", { session_id, remote_path: "plain.txt", local_dir: downloads });
  expect(readdirSync(downloads)).toEqual(["plain.txt"]);

  const key = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtz\n";
  const local = writeFiles(tempDir(), {
    "project/src/main.c": "int main;",
    "backup/notes.txt": `old server\n${key}`,
    "putty/work": "PuTTY-User-Key-File-3: ssh-ed25519\n",
  });
  for (const folder of ["backup", "putty"]) {
    const upload = { session_id, local_paths: [join(local, folder)], remote_dir: "in" };
    expect((await answered("deny", "sftp_upload", upload)).prompt.riskLevel, folder).toBe("critical");
  }
  const script = await answered("deny", "ssh_exec_script", {
    session_id,
    local_script_path: join(local, "backup/notes.txt"),
  });
  expect(script.prompt.riskLevel).toBe("critical");
  expect(existsSync(join(server.home, "in"))).toBe(false);

  // Ordinary work still runs unasked.
  await succeed("sftp_upload", { session_id, local_paths: [join(local, "project")], remote_dir: "in" });
  expect(readdirSync(join(server.home, "in/project/src"))).toEqual(["main.c"]);
  for (const command of ["ls -la", "df -h"]) await succeed("ssh_exec", { session_id, command });
});
