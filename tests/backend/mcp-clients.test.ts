// What the official SDK's client does to a call, over both transports, and what the server makes of it: cancelling,
// progress, replies that fit, who is calling, and the details of the protocol.

import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { describe, expect, test } from "vitest";
import { type Json, startHeadless, waitFor } from "../support";
import { hasPrivateAccounts } from "../support/account";
import type { Args } from "../support/backend";
import { Agent, enableMcp, postMcp, readAuditLog, startWithAgent } from "../support/mcp";
import { startDropbear, startSshd, startTinysshd } from "../support/ssh-server";

type Started = Awaited<ReturnType<typeof startWithAgent>>;
const transports = ["http", "stdio"] as const;

async function agentOver(transport: (typeof transports)[number], started: Started, name?: string) {
  const agent =
    transport === "http"
      ? await Agent.overHttp(started.endpoint, name)
      : await Agent.overStdioAs(name ?? "test-agent", started.app.dataDir);
  // The listing is what makes the client check each result against its tool's output schema.
  await agent.client.listTools();
  return agent;
}

/** A call that the test can cancel. The client reports replies that come for no call it waits for. */
function cancellable(agent: Agent, name: string, args: Args) {
  const controller = new AbortController();
  const strays: string[] = [];
  agent.client.onerror = (error) => strays.push(String(error));
  const call = agent.client.callTool({ name, arguments: args }, undefined, { signal: controller.signal });
  const settled = call.then(
    () => "answered",
    () => "cancelled",
  );
  return { cancel: () => controller.abort("the user gave up"), settled, strays };
}

const marks = (started: Started) => ({
  path: (name: string) => join(started.server.home, name),
  has: (name: string) => existsSync(join(started.server.home, name)),
});

test.each(transports)(
  "over %s a cancelled call that waits for approval is withdrawn and never runs",
  async (transport) => {
    const started = await startWithAgent({ defaultPolicy: "ask" });
    const { app } = started;
    const mark = marks(started);
    const agent = await agentOver(transport, started);

    const call = cancellable(agent, "ssh_exec", { host_name: "web", command: `touch ${mark.path("ran")}` });
    const { promptId } = await app.nextEvent("mcp-approval-prompt");
    call.cancel();
    expect(await call.settled).toBe("cancelled");
    await app.nextEvent("mcp-approval-closed", (closed) => closed.promptId === promptId);
    expect(await app.nextEvent("mcp-audit")).toMatchObject({
      decision: "cancelled",
      ok: false,
      error: expect.stringContaining("cancelled by its client"),
    });
    // A late answer finds nothing to approve.
    expect(await app.invoke("mcp_resolve_approval", { promptId, scope: "once" })).toBe(false);
    expect((await agent.call("list_hosts")).isError).toBe(false);
    expect(mark.has("ran")).toBe(false);
    expect(call.strays).toEqual([]);
  },
);

test.each(transports)("over %s a running command that is cancelled or times out is stopped", async (transport) => {
  const started = await startWithAgent({ defaultPolicy: "allow" });
  const { app } = started;
  const mark = marks(started);
  const agent = await agentOver(transport, started);
  const slow = (name: string) => `touch ${mark.path(`${name}-started`)}; sleep 3; touch ${mark.path(name)}`;

  const call = cancellable(agent, "ssh_exec", { host_name: "web", command: slow("cancelled") });
  await waitFor(() => mark.has("cancelled-started"));
  call.cancel();
  expect(await call.settled).toBe("cancelled");
  expect(await app.nextEvent("mcp-audit")).toMatchObject({
    ok: false,
    error: expect.stringContaining("cancelled by its client while it ran"),
  });

  const late = await agent.call("ssh_exec", { host_name: "web", command: slow("late"), timeout_sec: 1 });
  expect(late).toMatchObject({ isError: true, text: expect.stringContaining("timed out") });

  // Neither command leaves its mark, and the session answers at once.
  const next = await agent.call("ssh_exec", { host_name: "web", command: "echo up" });
  expect(next.value.stdout).toBe("up\n");
  const audited = readAuditLog(app.dataDir).find((entry: Json) => entry.summary === "echo up");
  expect(audited.durationMs).toBeLessThan(1500);
  await sleep(3500);
  expect([mark.has("cancelled"), mark.has("late")]).toEqual([false, false]);
  expect(call.strays).toEqual([]);
});

test.each(transports)("over %s a long call reports progress while it waits and runs", async (transport) => {
  const started = await startWithAgent({ defaultPolicy: "ask" });
  const { app } = started;
  const agent = await agentOver(transport, started);
  const progress: Json[] = [];
  // The client's timeout is shorter than the call, which lives on because progress resets it.
  const call = agent.client.callTool(
    { name: "ssh_exec", arguments: { host_name: "web", command: "sleep 5; echo done" } },
    undefined,
    {
      timeout: 3000,
      resetTimeoutOnProgress: true,
      onprogress: (update) => progress.push(update),
    },
  );
  const { promptId } = await app.nextEvent("mcp-approval-prompt");
  await waitFor(() => progress.length >= 1);
  expect(progress[0].message).toContain("approval");
  await app.invoke("mcp_resolve_approval", { promptId, scope: "once" });

  const result: Json = await call;
  expect(result.structuredContent.stdout).toBe("done\n");
  expect(progress.length).toBeGreaterThanOrEqual(3);
  expect(progress.at(-1).message).toBe("running");
  // Each report counts up.
  const counts = progress.map((update) => update.progress);
  expect(counts).toEqual([...counts].sort((a, b) => a - b));
});

test.each(transports)("over %s every reply fits, however much a command writes", async (transport) => {
  const started = await startWithAgent({ defaultPolicy: "allow" });
  const agent = await agentOver(transport, started);
  const cases = [
    { name: "10 MiB of text", command: "head -c 10485760 /dev/zero | tr '\\0' a" },
    // Each of these bytes takes six in JSON, and twelve in the text copy.
    { name: "3 MiB of control bytes", command: "head -c 3145728 /dev/zero | tr '\\0' '\\001'" },
  ];
  for (const { name, command } of cases) {
    const { isError, text, value } = await agent.call("ssh_exec", { host_name: "web", command }, 170_000);
    expect(isError, name).toBe(false);
    expect(value).toMatchObject({ truncated: true, hint: expect.stringContaining("truncated") });
    expect(value.stdout.endsWith("[output truncated to fit the reply limit]"), name).toBe(true);
    expect(text.length + JSON.stringify(value).length, name).toBeLessThan(10 << 20);
  }
  expect((await agent.call("ssh_exec", { host_name: "web", command: "echo still" })).value.stdout).toBe("still\n");
});

test("two bridges at once are each audited and asked about under their own client's name", async () => {
  const started = await startWithAgent({ defaultPolicy: "ask" });
  const { app } = started;
  const first = await agentOver("stdio", started, "first-agent");
  const second = await agentOver("stdio", started, "second-agent");

  for (const [agent, name] of [
    [first, "first-agent 1.0"],
    [second, "second-agent 1.0"],
    [first, "first-agent 1.0"],
  ] as const) {
    const call = agent.call("ssh_exec", { host_name: "web", command: "true" });
    const prompt = await app.nextEvent("mcp-approval-prompt");
    expect(prompt.clientName).toBe(name);
    await app.invoke("mcp_resolve_approval", { promptId: prompt.promptId, scope: "once" });
    expect((await call).isError).toBe(false);
    expect((await app.nextEvent("mcp-audit")).clientName).toBe(name);
  }
});

test("a command too long for one exec request is refused before it is sent, and a script of that length runs", async () => {
  const { agent, answered } = await startWithAgent({ defaultPolicy: "allow" });
  const long = `echo ${"x".repeat(300 << 10)}`;
  const refused = await agent.call("ssh_exec", { host_name: "web", command: long });
  expect(refused).toMatchObject({
    isError: true,
    text: expect.stringMatching(/^\[COMMAND_TOO_LONG\].*ssh_exec_script/),
  });

  const script = await answered("once", "ssh_exec_script", { host_name: "web", script: `${long} | wc -c` });
  expect(script.value.stdout.trim()).toBe(String((300 << 10) + 1));
  expect((await agent.call("ssh_exec", { host_name: "web", command: "echo alive" })).value.stdout).toBe("alive\n");
});

test("SFTP tools name the path they fail on and hold writes to 2 MiB, and the home is told once known", async () => {
  const started = await startWithAgent({ defaultPolicy: "allow" });
  const { agent, server, succeed } = started;
  const { sessionId: session_id } = await succeed("ssh_connect", { host_name: "web" });
  await succeed("sftp_list_dir", { session_id, path: "." });
  expect(await succeed("ssh_connect", { host_name: "web" })).toMatchObject({
    sessionId: session_id,
    homeDir: server.home,
  });
  const { sessions } = await succeed("list_sessions");
  expect(sessions[0].homeDir).toBe(server.home);

  const failures = [
    { tool: "sftp_read_file", args: { remote_path: server.home }, path: server.home },
    { tool: "sftp_read_file", args: { remote_path: "/no/such/file" }, path: "/no/such/file" },
    { tool: "sftp_list_dir", args: { path: "/no/such/folder" }, path: "/no/such/folder" },
  ];
  for (const { tool, args, path } of failures) {
    const { isError, text } = await agent.call(tool, { session_id, ...args });
    expect(isError, tool).toBe(true);
    expect(text).toContain(`'${path}'`);
  }

  const target = join(server.home, "big.txt");
  const big = await agent.call("sftp_write_file", { session_id, remote_path: target, content: "a".repeat(3 << 20) });
  expect(big).toMatchObject({ isError: true, text: expect.stringContaining("exceeds max allowed size") });
  expect(existsSync(target)).toBe(false);
  await succeed("sftp_write_file", { session_id, remote_path: target, content: "a".repeat(2 << 20) });
  expect(readFileSync(target, "utf8").length).toBe(2 << 20);
});

test("batches are answered where the agreed version has them, and a version header must name a known one", async () => {
  const { endpoint } = await startWithAgent();
  const open = async (protocolVersion: string) => {
    const params = { protocolVersion, capabilities: {}, clientInfo: { name: "raw", version: "1" } };
    const reply = await postMcp(endpoint, { jsonrpc: "2.0", id: 0, method: "initialize", params });
    return { "Mcp-Session-Id": reply.headers.get("mcp-session-id") ?? "" };
  };
  const batch = [
    { jsonrpc: "2.0", id: 1, method: "ping" },
    { jsonrpc: "2.0", method: "notifications/initialized" },
    { jsonrpc: "2.0", id: 2, method: "tools/list" },
    7,
  ];

  const older = await postMcp(endpoint, batch, await open("2025-03-26"));
  const replies: Json[] = await older.json();
  expect(replies.map((reply) => reply.id)).toEqual([1, 2, null]);
  expect(replies[1].result.tools).toHaveLength(20);
  expect(replies[2].error.code).toBe(-32600);

  // Later versions have no batches, and say so rather than leave the client waiting.
  const newer = await postMcp(endpoint, batch, await open("2025-06-18"));
  expect(await newer.json()).toMatchObject({
    id: null,
    error: { code: -32600, message: expect.stringContaining("batch") },
  });

  const ping = { jsonrpc: "2.0", id: 3, method: "ping" };
  for (const [version, status] of [
    ["2025-06-18", 200],
    ["2024-11-05", 200],
    ["1.0", 400],
    ["2025-06-18, 2025-03-26", 400],
    ["", 400],
  ] as const) {
    expect((await postMcp(endpoint, ping, { "MCP-Protocol-Version": version })).status, version).toBe(status);
  }
});

test("without the desktop program the bridge's own server reports progress and honours cancellation", async () => {
  const started = await startWithAgent({ defaultPolicy: "allow" });
  const mark = marks(started);
  await started.app.stop();
  const agent = await agentOver("stdio", started);

  const progress: Json[] = [];
  const args = { host_name: "web", command: "sleep 3; echo done" };
  const done: Json = await agent.client.callTool({ name: "ssh_exec", arguments: args }, undefined, {
    onprogress: (update) => progress.push(update),
  });
  expect(done.structuredContent.stdout).toBe("done\n");
  expect(progress.map((update) => update.message)).toContain("running");

  const call = cancellable(agent, "ssh_exec", { host_name: "web", command: `touch ${mark.path("started")}; sleep 30` });
  await waitFor(() => mark.has("started"));
  call.cancel();
  expect(await call.settled).toBe("cancelled");
  // The entry written as the call starts is followed by its outcome.
  const outcome = await waitFor(() =>
    readAuditLog(started.app.dataDir).find(
      (entry: Json) =>
        entry.summary.includes("sleep 30") && entry.error?.includes("cancelled by its client while it ran"),
    ),
  );
  expect(outcome.ok).toBe(false);
  expect(call.strays).toEqual([]);
});

describe.skipIf(!hasPrivateAccounts)("the home is learnt at connect where the server allows a second channel", () => {
  test.each([
    ["OpenSSH", () => startSshd(), true],
    ["Dropbear", () => startDropbear(), true],
    // It serves one channel per connection: the connect must leave that one for the command.
    ["tinysshd", () => startTinysshd(), false],
  ] as const)("%s", async (_, start, learnt) => {
    const [server, app] = await Promise.all([start(), startHeadless()]);
    await app.saveHost(server, { name: "odd" });
    const agent = await Agent.overHttp(await enableMcp(app, { autoTrustKnownHosts: true, defaultPolicy: "allow" }));
    const connected = await agent.call("ssh_connect", { host_name: "odd" });
    expect(connected.value.homeDir).toBe(learnt ? server.home : "");
    const { isError, value } = await agent.call("ssh_exec", {
      session_id: connected.value.sessionId,
      command: "echo ok",
    });
    expect([isError, value?.stdout]).toEqual([false, "ok\n"]);
    if (learnt) expect((await agent.call("list_sessions")).value.sessions[0].homeDir).toBe(server.home);
  });
});
