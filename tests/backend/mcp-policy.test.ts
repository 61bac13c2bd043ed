// The policy must judge exactly what will run, on exactly the host it will run on.

import { existsSync, linkSync, readdirSync, readFileSync, symlinkSync, unlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { generateKey, type Json, tempDir, writeFiles } from "../support";
import { readAuditLog, startWithAgent } from "../support/mcp";

const outcomes = (dataDir: string) =>
  readAuditLog(dataDir).map(({ decision, approvalScope, ok, riskLevel }) =>
    [decision, approvalScope, ok ? "ok" : "failed", riskLevel].filter(Boolean).join(" "),
  );

test("every path of a call leaves one audit entry", async () => {
  const { app, server, host, agent, succeed, answered } = await startWithAgent();
  const touch = (name: string) => ({ host_name: "web", command: `touch ${name}`, cwd: server.home });
  await succeed("list_hosts");
  const approved = await answered("once", "ssh_exec", touch("approved"));
  expect(approved.prompt).toMatchObject({
    clientName: "test-agent 1.0",
    hostId: host.id,
    commandPreview: `[cwd: ${server.home}]\ntouch approved`,
    suggestedPattern: "touch approved",
    timeoutSec: 120,
  });
  expect((await answered("deny", "ssh_exec", touch("refused"))).text).toMatch(/^\[APPROVAL_REJECTED\] /);
  await answered("once", "ssh_exec", { host_name: "web", command: "sleep 60", timeout_sec: 1 });
  await agent.call("ssh_exec", { host_name: "web" });
  await agent.call("sftp_read_file", { session_id: "gone" });
  await app.updateSettings({ mcp: { allowExec: false } });
  expect((await agent.call("ssh_exec", touch("denied"))).text).toMatch(/^\[EXEC_DISABLED\] .*\. Next step: /);

  expect(["approved", "refused", "denied"].filter((name) => existsSync(join(server.home, name)))).toEqual(["approved"]);
  expect(outcomes(app.dataDir)).toEqual([
    "allow ok low",
    "approved once ok medium",
    "denied deny failed medium",
    "approved once failed medium",
    "denied failed medium",
    "denied failed medium",
    "denied failed medium",
  ]);
});

test("no way of naming a denied host reaches it", async () => {
  const { app, server, host, agent, connect } = await startWithAgent({
    defaultPolicy: "allow",
    allowAdhocConnect: true,
  });
  const session_id = await connect();
  const quick = (await app.invoke("quick_connect", { req: server.login })).sessionId;
  const open = await app.saveHost(server, { name: "open", username: "other" });
  await app.updateSettings({ mcp: { hostPolicies: { [host.id]: "deny" } } });
  for (const [tool, args] of [
    ["crontab_list", { host_name: host.id }],
    ["crontab_list", { host_id: "web" }],
    ["crontab_list", { host_id: open.id, host_name: "web" }],
    ["ssh_exec", { host_name: "open", host_id: host.id }],
    ["ssh_exec", { host_name: "open", session_id }],
    ["ssh_exec", { session_id: quick }],
    ["ssh_exec_script", { host_name: "we", local_script_path: "/missing" }],
    ["ssh_connect", { host: "127.0.0.1", username: "u", jump_host_id: host.id }],
  ] as [string, Json][]) {
    expect((await agent.call(tool, { command: "id", ...args })).text, JSON.stringify(args)).toMatch(
      /^\[POLICY_DENIED\] /,
    );
  }
});

test("an ad-hoc connection needs its switch and the user's word, whatever session it claims", async () => {
  const { app, server, agent, answered } = await startWithAgent();
  const key = await generateKey({ passphrase: " padded " });
  server.account.authorize(key.publicKey);
  const { host, port, username } = server;
  const adhoc = { host, port, username, private_key_path: key.path, passphrase: " padded ", session_id: "made-up" };
  expect((await agent.call("ssh_connect", adhoc)).text).toMatch(/^\[ADHOC_DISABLED\] /);

  await app.updateSettings({ mcp: { allowAdhocConnect: true } });
  expect((await answered("deny", "ssh_connect", adhoc)).text).toMatch(/^\[APPROVAL_REJECTED\] /);
  // What of the user's it would use is shown, and the way there without its credentials.
  const { private_key_path: _, ...bare } = adhoc;
  for (const [args, shown] of [
    [{ ...adhoc, proxy_url: "socks5://me:pw@127.0.0.1:1" }, `[key: ${key.path}]\n[proxy: socks5://127.0.0.1:1]`],
    [{ ...bare, auth_type: "agent" }, "[key: SSH agent]"],
    [{ ...bare, auth_type: "private_key" }, "[key: ~/.ssh/id_ed25519, id_rsa, id_ecdsa]"],
  ] as [Json, string][]) {
    const { prompt } = await answered("deny", "ssh_connect", args);
    expect(prompt.commandPreview).toBe(`ssh_connect ${username}@${host}\n[port: ${port}]\n${shown}`);
  }
  const { prompt, value } = await answered("once", "ssh_connect", adhoc);
  expect(prompt.commandPreview).toBe(`ssh_connect ${username}@${host}\n[port: ${port}]\n[key: ${key.path}]`);
  expect(value.sessionId).toHaveLength(36);

  // The key file is read here, so it is never a share, a device, a view of the system or one of the program's files,
  // by whatever link it is reached; none of these comes as far as a prompt.
  const links = tempDir();
  const own = readdirSync(app.dataDir).find((name) => name.endsWith(".json")) ?? "";
  for (const [name, target] of [
    ["own", join(app.dataDir, own)],
    ["device", "/dev/zero"],
    ["view", "/proc/self"],
  ]) {
    symlinkSync(target, join(links, name));
  }
  // A second name of one of its files, as a hard link gives, is the same file.
  linkSync(join(app.dataDir, own), join(links, "hard"));
  for (const path of [
    "\\\\files.example\\keys\\id_ed25519",
    "//files.example/keys/id_ed25519",
    "/dev/zero",
    "/proc/self/environ",
    "id_ed25519",
    join(app.dataDir, own),
    join(links, "own"),
    join(links, "device"),
    join(links, "view", "environ"),
    join(links, "hard"),
    links,
  ]) {
    const refused = await agent.call("ssh_connect", { ...adhoc, private_key_path: path });
    expect(refused.text, path).toContain("private_key_path");
    expect(refused.text, path).not.toMatch(/^\[APPROVAL/);
  }

  // The key judged is the key used: a link turned to another file while the user is asked leads nowhere else.
  const swapped = join(links, "swapped");
  symlinkSync(key.path, swapped);
  const turned = await answered("once", "ssh_connect", { ...adhoc, private_key_path: swapped }, () => {
    unlinkSync(swapped);
    symlinkSync(join(app.dataDir, own), swapped);
  });
  expect(turned.prompt.commandPreview).toContain(`[key: ${swapped}]`);
  expect(turned.value.sessionId, turned.text).toHaveLength(36);
});

test("an exact name beats a part of one", async () => {
  const { app, server, answered } = await startWithAgent();
  for (const name of ["db-prod", "db"]) {
    await app.saveHost(server, { name });
    await app.invoke("upsert_snippet", { snippet: { title: name, command: `echo ${name}` } });
  }
  const exact = await answered("deny", "run_snippet", { host_name: "DB", title: "DB" });
  expect(exact.prompt).toMatchObject({
    hostLabel: expect.stringMatching(/^db /),
    commandPreview: "[snippet: db]\necho db",
  });
  const part = await answered("deny", "ssh_exec", { host_name: "db-", command: "ls" });
  expect(part.prompt).toMatchObject({ riskReasons: ["目标主机属于生产环境 (prod)"], allowHost30m: false });
});

test("a script is rated with its surroundings, and runs as it was approved", async () => {
  const { answered } = await startWithAgent();
  const script = { host_name: "web", script: "true" };
  const interpreted = await answered("deny", "ssh_exec_script", { ...script, interpreter: "shred; sh", cwd: "/srv" });
  expect(interpreted.prompt).toMatchObject({
    riskLevel: "critical",
    commandPreview: "[cd '/srv' && shred; sh]\ntrue",
  });
  const environed = await answered("deny", "ssh_exec_script", { ...script, env: { BASH_ENV: "$(shred)" } });
  expect(environed.prompt).toMatchObject({
    riskLevel: "critical",
    commandPreview: "[BASH_ENV='$(shred)' bash -s]\ntrue",
  });

  const local_script_path = join(writeFiles(tempDir(), { "run.sh": "echo approved" }), "run.sh");
  const swap = () => writeFileSync(local_script_path, "echo swapped");
  const { value } = await answered("once", "ssh_exec_script", { host_name: "web", local_script_path }, swap);
  expect(value.stdout).toBe("approved\n");
});

test("every file that a call reads or writes is judged", async () => {
  const { app, server, answered, connect } = await startWithAgent({ defaultPolicy: "allow" });
  const session_id = await connect();
  const local = writeFiles(tempDir(), { "keys/sub/authorized_keys": "k", ".aws/": "" });
  symlinkSync(join(local, ".aws"), join(local, "innocent"));
  writeFiles(server.home, { "gift/.ssh/config": "c", "settings.json": "{}" });
  const upload = { local_paths: [join(local, "keys")], remote_dir: "." };
  for (const [tool, args] of [
    ["sftp_write_file", { remote_path: "//etc/./cron.d/no/such/job", content: "" }],
    ["sftp_manage", { action: "rename", path: "a", new_path: ".bashrc" }],
    ["sftp_upload", upload],
    ["sftp_download", { remote_path: "gift", local_dir: local }],
    ["sftp_download", { remote_path: "settings.json", local_dir: join(local, "innocent") }],
    ["sftp_download", { remote_path: "settings.json", local_dir: app.dataDir }],
    ["sftp_download", { remote_path: "settings.json", local_dir: join(app.dataDir, "keys") }],
  ] as [string, Json][]) {
    expect((await answered("deny", tool, { session_id, ...args })).prompt.riskLevel, tool).toBe("critical");
  }
  expect(existsSync(join(local, "gift"))).toBe(false);

  // What an upload reads, the agent can read back on the host.
  const key = join(writeFiles(tempDir(), { ".ssh/id_ed25519": "k" }), ".ssh", "id_ed25519");
  for (const local_paths of [[join(app.dataDir, "hosts.json")], [key], [app.dataDir]]) {
    const { prompt } = await answered("deny", "sftp_upload", { session_id, local_paths, remote_dir: "in" });
    expect(prompt.riskLevel, local_paths[0]).toBe("critical");
  }
  const script = await answered("deny", "ssh_exec_script", { session_id, local_script_path: key });
  expect(script.prompt.riskLevel).toBe("critical");

  await answered("once", "sftp_upload", { session_id, ...upload }, () => writeFiles(local, { "keys/.bashrc": "late" }));
  expect(readdirSync(join(server.home, "keys"))).toEqual(["sub"]);
});

test("a remote write is judged where the server's links lead it", async () => {
  const { server, answered, succeed, connect } = await startWithAgent({ defaultPolicy: "allow" });
  const session_id = await connect();
  const local = writeFiles(tempDir(), { "plain/readme.txt": "r" });
  writeFiles(server.home, { ".bashrc": "", "data/": "", "a.txt": "a", "plain/": "" });
  // Each lands where the table of places rates it, but none says so in its words.
  symlinkSync(join(server.home, ".bashrc"), join(server.home, "notes.txt"));
  symlinkSync(join(server.home, ".bashrc"), join(server.home, "plain", "readme.txt"));
  symlinkSync("/etc", join(server.home, "conf"));
  symlinkSync(join(server.home, "conf"), join(server.home, "conf2"));
  symlinkSync(join(server.home, "data"), join(server.home, "www"));
  for (const [tool, args] of [
    ["sftp_write_file", { remote_path: "notes.txt", content: "k" }],
    ["sftp_write_file", { remote_path: `${server.home}/conf2/cron.d/no/such/job`, content: "k" }],
    ["sftp_manage", { action: "rename", path: "a.txt", new_path: "conf/pam.d/no/such" }],
    ["sftp_upload", { local_paths: [join(local, "plain")], remote_dir: "." }],
  ] as [string, Json][]) {
    expect((await answered("deny", tool, { session_id, ...args })).prompt.riskLevel, tool).toBe("critical");
  }
  expect(readFileSync(join(server.home, ".bashrc"), "utf8")).toBe("");

  // A link to an ordinary folder is an ordinary folder.
  await succeed("sftp_write_file", { session_id, remote_path: "www/index.html", content: "<p>" });
  await succeed("sftp_upload", { session_id, local_paths: [join(local, "plain")], remote_dir: "www" });
  expect(readdirSync(join(server.home, "data")).sort()).toEqual(["index.html", "plain"]);

  // A link changed while the user is asked leads the call nowhere.
  writeFiles(server.home, { "other/index.html": "kept" });
  const swap = () => {
    unlinkSync(join(server.home, "www"));
    symlinkSync(join(server.home, "other"), join(server.home, "www"));
  };
  const removal = { session_id, action: "delete", path: "www/index.html" };
  expect((await answered("once", "sftp_manage", removal, swap)).text).toMatch(/leads elsewhere than when the call/);
  expect(readdirSync(join(server.home, "other"))).toEqual(["index.html"]);
});

test("host keys are the user's to trust, unless the setting says so and the key is new", async () => {
  const { app, server, agent, connect } = await startWithAgent({ autoTrustKnownHosts: false });
  const refused = agent.call("ssh_connect", { host_name: "web" });
  const { promptId } = await app.nextEvent("host-key-verify");
  await app.invoke("resolve_host_key_prompt", { promptId, trust: false });
  expect((await refused).isError).toBe(true);

  await app.updateSettings({ mcp: { autoTrustKnownHosts: true } });
  await agent.call("ssh_disconnect", { session_id: await connect() });
  await server.restart({ newHostKey: true });
  const changed = agent.call("ssh_connect", { host_name: "web" });
  const prompt = await app.nextEvent("host-key-verify", ({ mismatch }) => mismatch);
  await app.invoke("resolve_host_key_prompt", { promptId: prompt.promptId, trust: false });
  expect((await changed).isError).toBe(true);
});
