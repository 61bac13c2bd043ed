// Calls whose client gives them up in numbers, or leaves without a word: none runs on, none waits on in a prompt, and
// none is answered as if it had not been given up.

import { existsSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import type { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { expect, test } from "vitest";
import { Process, privateEnvironment, programPath, tempDir, waitFor } from "../support";
import type { Args } from "../support/backend";
import { Agent, postMcp, readAuditLog, startWithAgent } from "../support/mcp";

type Started = Awaited<ReturnType<typeof startWithAgent>>;

/** Calls that the test can cancel, and the replies that came for calls the client no longer waited for. */
function calls(agent: Agent, count: number, args: (index: number) => Args) {
  const strays: string[] = [];
  agent.client.onerror = (error) => strays.push(String(error));
  const made = Array.from({ length: count }, (_, index) => {
    const controller = new AbortController();
    const settled = agent.client
      .callTool({ name: "ssh_exec", arguments: args(index) }, undefined, { signal: controller.signal, timeout: 60000 })
      .then(
        () => "answered",
        () => "given up",
      );
    return { cancel: () => controller.abort("the user gave up"), settled };
  });
  return { made, strays, settled: () => Promise.all(made.map((call) => call.settled)) };
}

function marks(started: Started) {
  const path = (name: string) => join(started.server.home, name);
  return { path, count: (names: string[]) => names.filter((name) => existsSync(path(name))).length };
}

/** A bridge spoken to line by line, for what the SDK's client never does. */
function bareBridge(dataDir: string) {
  const program = new Process(programPath("tessaron-mcp"), ["--data-dir", dataDir], {
    env: privateEnvironment(tempDir("home")),
    ownStdout: true,
  });
  let stdout = "";
  program.child.stdout.setEncoding("utf8").on("data", (text: string) => {
    stdout += text;
  });
  const replies = () =>
    stdout
      .split("\n")
      .filter(Boolean)
      .map((line) => JSON.parse(line));
  const send = (...messages: unknown[]) =>
    program.child.stdin.write(messages.map((message) => `${JSON.stringify(message)}\n`).join(""));
  const initialize = async (protocolVersion: string) => {
    send({
      jsonrpc: "2.0",
      id: 0,
      method: "initialize",
      params: { protocolVersion, capabilities: {}, clientInfo: { name: "bare", version: "1" } },
    });
    await waitFor(() => replies().some((reply) => reply.id === 0));
    send({ jsonrpc: "2.0", method: "notifications/initialized" });
  };
  return { program, replies, send, initialize };
}

const touchCall = (id: number, path: string) => ({
  jsonrpc: "2.0",
  id,
  method: "tools/call",
  params: { name: "ssh_exec", arguments: { host_name: "web", command: `touch ${path}` } },
});
const cancellation = (requestId: number) => ({
  jsonrpc: "2.0",
  method: "notifications/cancelled",
  params: { requestId, reason: "gave up" },
});

const names = (prefix: string, count: number) => Array.from({ length: count }, (_, index) => `${prefix}${index}`);

test("more calls than the bridge answers at once: each cancellation is read, and no prompt or call outlives it", async () => {
  const started = await startWithAgent({ defaultPolicy: "ask" });
  const { app } = started;
  const mark = marks(started);
  const agent = await Agent.overStdio(app.dataDir);
  const prompts = () => app.events("mcp-approval-prompt");

  const asked = calls(agent, 20, (index) => ({ host_name: "web", command: `touch ${mark.path(`ran${index}`)}` }));
  await waitFor(() => prompts().length === 16);
  for (const call of asked.made) call.cancel();
  expect(await asked.settled()).toEqual(Array(20).fill("given up"));
  // A call that waited for its turn may have asked before its own cancellation was read; each prompt closes.
  await waitFor(() => app.events("mcp-approval-closed").length === prompts().length);
  const pinged = Date.now();
  await agent.client.ping();
  expect(Date.now() - pinged).toBeLessThan(2000);

  // What the dialog showed can no longer be approved.
  for (const { promptId } of prompts()) {
    expect(await app.invoke("mcp_resolve_approval", { promptId, scope: "once" })).toBe(false);
  }
  await sleep(500);
  expect([mark.count(names("ran", 20)), asked.strays]).toEqual([0, []]);
});

test("standalone, more running calls than are answered at once are all stopped by their cancellations", async () => {
  const started = await startWithAgent({ defaultPolicy: "allow" });
  const mark = marks(started);
  await started.app.stop();
  const agent = await Agent.overStdio(started.app.dataDir, "--standalone");
  const command = (index: number) =>
    `touch ${mark.path(`started${index}`)}; sleep 3; touch ${mark.path(`finished${index}`)}`;

  const running = calls(agent, 20, (index) => ({ host_name: "web", command: command(index) }));
  await waitFor(() => mark.count(names("started", 20)) === 16);
  for (const call of running.made) call.cancel();
  expect(await running.settled()).toEqual(Array(20).fill("given up"));
  expect((await agent.call("ssh_exec", { host_name: "web", command: "echo up" })).value.stdout).toBe("up\n");
  // Each of the sixteen was given up while it ran (stopping the command on the server is the session's part), and
  // the four that waited for a turn never started.
  const givenUp = () =>
    readAuditLog(started.app.dataDir).filter((entry) => entry.error?.includes("cancelled by its client while it ran"));
  await waitFor(() => givenUp().length === 16);
  await sleep(3500);
  expect([mark.count(names("started", 20)), running.strays]).toEqual([16, []]);
});

const leavings = {
  "closes the connection": (agent: Agent) => agent.client.close(),
  "is killed": async (agent: Agent) => {
    const { pid } = agent.client.transport as StdioClientTransport;
    process.kill(pid ?? 0, "SIGKILL");
  },
};

test.each(Object.entries(leavings))("a bridge whose client %s gives up its calls", async (_, leave) => {
  const started = await startWithAgent({ defaultPolicy: "ask" });
  const { app } = started;
  const mark = marks(started);

  // One call waits for its approval, one runs.
  const waiting = await Agent.overStdio(app.dataDir);
  const asked = calls(waiting, 1, () => ({ host_name: "web", command: `touch ${mark.path("asked")}` }));
  const { promptId } = await app.nextEvent("mcp-approval-prompt");
  const closed = app.nextEvent("mcp-approval-closed", (event) => event.promptId === promptId);
  await leave(waiting);
  await closed;
  expect(await app.invoke("mcp_resolve_approval", { promptId, scope: "once" })).toBe(false);
  await asked.settled();

  await app.updateSettings({ mcp: { defaultPolicy: "allow" } });
  const runner = await Agent.overStdio(app.dataDir);
  const command = `touch ${mark.path("started")}; sleep 3; touch ${mark.path("finished")}`;
  const running = calls(runner, 1, () => ({ host_name: "web", command }));
  await waitFor(() => mark.count(["started"]) === 1);
  await leave(runner);
  expect(await app.nextEvent("mcp-audit", (entry) => entry.summary === command)).toMatchObject({
    ok: false,
    error: expect.stringContaining("cancelled by its client"),
  });
  await running.settled();
  await sleep(3500);
  expect(mark.count(["asked", "finished"])).toBe(0);
});

test("with every connection of the endpoint held by waiting calls, a cancellation is heard and a call told why it was not made", async () => {
  const started = await startWithAgent({ defaultPolicy: "ask" });
  const { app, endpoint } = started;
  const mark = marks(started);
  const initialized = await postMcp(endpoint, {
    jsonrpc: "2.0",
    id: 0,
    method: "initialize",
    params: { protocolVersion: "2025-06-18", capabilities: {}, clientInfo: { name: "many", version: "1" } },
  });
  const session = { "Mcp-Session-Id": initialized.headers.get("mcp-session-id") ?? "" };
  const call = (id: number) =>
    postMcp(
      endpoint,
      {
        jsonrpc: "2.0",
        id,
        method: "tools/call",
        params: { name: "ssh_exec", arguments: { host_name: "web", command: `touch ${mark.path(`ran${id}`)}` } },
      },
      session,
    ).catch(() => null);

  const held = Array.from({ length: 256 }, (_, index) => call(index + 1));
  await waitFor(() => app.events("mcp-approval-prompt").length === 256);
  const refused = await call(1000);
  expect([refused?.status, await refused?.json()]).toMatchObject([
    503,
    { id: 1000, error: { message: expect.stringContaining("was not made") } },
  ]);

  const closed = app.nextEvent("mcp-approval-closed");
  const cancelled = await postMcp(
    endpoint,
    { jsonrpc: "2.0", method: "notifications/cancelled", params: { requestId: 1, reason: "gave up" } },
    session,
  );
  expect(cancelled.status).toBe(202);
  await closed;
  expect(await app.nextEvent("mcp-audit")).toMatchObject({ decision: "cancelled", ok: false });
  // A cancellation that comes in a batch with a request is taken all the same, while the request is not made.
  held.push(call(1001));
  await waitFor(() => app.events("mcp-approval-prompt").length === 257);
  const closedToo = app.nextEvent("mcp-approval-closed");
  const batch = await postMcp(
    endpoint,
    [
      { jsonrpc: "2.0", method: "notifications/cancelled", params: { requestId: 2, reason: "gave up" } },
      { jsonrpc: "2.0", id: 1002, method: "ping" },
    ],
    session,
  );
  expect(batch.status).toBe(503);
  await closedToo;
  expect(await app.nextEvent("mcp-audit")).toMatchObject({ decision: "cancelled", ok: false });
  await app.updateSettings({ mcp: { enabled: false } });
  await Promise.all(held);
  expect(mark.count(names("ran", 1003))).toBe(0);
});

test("without a session no cancellation reaches a call; within one, a cancellation that overtakes its call holds", async () => {
  const started = await startWithAgent({ defaultPolicy: "ask" });
  const { app, endpoint } = started;
  const mark = marks(started);
  const message = (id: number) => ({
    jsonrpc: "2.0",
    id,
    method: "tools/call",
    params: { name: "ssh_exec", arguments: { host_name: "web", command: `touch ${mark.path(`ran${id}`)}` } },
  });
  const cancel = (requestId: number, headers = {}) =>
    postMcp(endpoint, { jsonrpc: "2.0", method: "notifications/cancelled", params: { requestId } }, headers);

  await cancel(7);
  const call = postMcp(endpoint, message(7));
  const { promptId } = await app.nextEvent("mcp-approval-prompt");
  expect((await cancel(7)).status).toBe(202);
  await sleep(300);
  expect(await app.invoke("mcp_resolve_approval", { promptId, scope: "once" })).toBe(true);
  expect((await (await call).json()).result.isError).toBe(false);
  expect(mark.count(["ran7"])).toBe(1);

  const initialized = await postMcp(endpoint, { jsonrpc: "2.0", id: 0, method: "initialize", params: {} });
  const session = { "Mcp-Session-Id": initialized.headers.get("mcp-session-id") ?? "" };
  await cancel(8, session);
  expect((await postMcp(endpoint, message(8), session)).status).toBe(202);
  expect(await app.nextEvent("mcp-audit", (entry) => entry.summary.includes("ran8"))).toMatchObject({
    decision: "cancelled",
    ok: false,
  });
  expect([app.events("mcp-approval-prompt").length, mark.count(["ran8"])]).toEqual([1, 0]);
});

test.skipIf(process.getuid?.() !== 0)(
  "another account of the machine, even with the token, holds only places of its own",
  async () => {
    const started = await startWithAgent({ defaultPolicy: "ask" });
    const { app, endpoint } = started;
    const mark = marks(started);
    // As "nobody": 60 calls that wait for approval, each on a connection of its own, and how each was answered.
    const script = `
      const call = (id) => fetch(${JSON.stringify(endpoint.url)}, {
        method: "POST",
        headers: { Authorization: "Bearer ${endpoint.token}", "Content-Type": "application/json" },
        body: JSON.stringify({ jsonrpc: "2.0", id, method: "tools/call",
          params: { name: "ssh_exec", arguments: { host_name: "web", command: "touch ${mark.path("foreign")}" + id } } }),
      }).then((reply) => process.stdout.write(reply.status + "\\n"), () => process.stdout.write("failed\\n"));
      for (let id = 0; id < 60; id++) call(id);`;
    const stranger = new Process(
      "setpriv",
      ["--reuid=65534", "--regid=65534", "--clear-groups", process.execPath, "-e", script],
      { ownStdout: true },
    );
    let statuses = "";
    stranger.child.stdout.setEncoding("utf8").on("data", (chunk: string) => {
      statuses += chunk;
    });
    await waitFor(() => statuses.split("\n").filter((line) => line === "503").length === 60 - 32);
    expect(app.events("mcp-approval-prompt")).toHaveLength(32);

    // The user's own calls still get places.
    const own = calls(started.agent, 40, (index) => ({
      host_name: "web",
      command: `touch ${mark.path(`own${index}`)}`,
    }));
    await waitFor(() => app.events("mcp-approval-prompt").length === 72);
    for (const call of own.made) call.cancel();
    await own.settled();
    await stranger.kill();
    expect(mark.count([...names("foreign", 60), ...names("own", 40)])).toBe(0);
  },
);

test("a bridge whose client stops reading its replies gives up its calls, and ends", async () => {
  const started = await startWithAgent({ defaultPolicy: "ask" });
  const { app } = started;
  const mark = marks(started);
  const bridge = bareBridge(app.dataDir);
  await bridge.initialize("2025-06-18");
  bridge.send(touchCall(1, mark.path("unread")));
  const { promptId } = await app.nextEvent("mcp-approval-prompt");
  const closed = app.nextEvent("mcp-approval-closed", (event) => event.promptId === promptId);

  // Its input stays open; the first reply that cannot be written shows that nobody listens.
  bridge.program.child.stdout.destroy();
  bridge.send({ jsonrpc: "2.0", id: 2, method: "ping" });
  await closed;
  expect(await app.invoke("mcp_resolve_approval", { promptId, scope: "once" })).toBe(false);
  await waitFor(() => bridge.program.status !== undefined);
  await sleep(300);
  expect(mark.count(["unread"])).toBe(0);
});

test("a call inside a batch is cancelled by its own id, and the rest of the batch is answered", async () => {
  const started = await startWithAgent({ defaultPolicy: "ask" });
  const { app } = started;
  const mark = marks(started);
  const bridge = bareBridge(app.dataDir);
  // The last version that has batches.
  await bridge.initialize("2025-03-26");
  bridge.send([touchCall(5, mark.path("given-up")), touchCall(6, mark.path("kept"))]);
  await waitFor(() => app.events("mcp-approval-prompt").length === 2);
  const prompts = app.events("mcp-approval-prompt");

  bridge.send(cancellation(5));
  await app.nextEvent("mcp-approval-closed");
  for (const { promptId } of prompts) await app.invoke("mcp_resolve_approval", { promptId, scope: "once" });
  const batch = await waitFor(() => bridge.replies().find(Array.isArray));
  expect(batch.find((reply: { id: number }) => reply.id === 6)).toMatchObject({ result: { isError: false } });
  expect([mark.count(["given-up"]), mark.count(["kept"])]).toEqual([0, 1]);

  // A batch that waits for its turn behind sixteen calls is sent without the member cancelled meanwhile, however long
  // it waits.
  bridge.send(...names("", 16).map((_, index) => touchCall(100 + index, mark.path(`ahead${index}`))));
  await waitFor(() => app.events("mcp-approval-prompt").length === 2 + 16);
  bridge.send([touchCall(7, mark.path("left-out")), touchCall(8, mark.path("sent"))]);
  bridge.send(cancellation(7));
  await sleep(300);
  bridge.send(cancellation(100));
  const { promptId } = await app.nextEvent("mcp-approval-prompt", (prompt) => prompt.commandPreview.includes("sent"));
  await app.invoke("mcp_resolve_approval", { promptId, scope: "once" });
  await waitFor(() => bridge.replies().filter(Array.isArray).length === 2);
  expect(bridge.replies().filter(Array.isArray)[1]).toMatchObject([{ id: 8, result: { isError: false } }]);
  expect(app.events("mcp-approval-prompt")).toHaveLength(2 + 16 + 1);
  expect([mark.count(["left-out"]), mark.count(["sent"])]).toEqual([0, 1]);
});

test("a client that never reads the bridge's standard error does not hold up its answers", async () => {
  const started = await startWithAgent({ defaultPolicy: "ask" });
  const bridge = bareBridge(started.app.dataDir);
  bridge.program.child.stderr.removeAllListeners("data").pause();
  await bridge.initialize("2025-06-18");
  // Far more notifications than are passed on at once: the bridge says so on standard error, which fills.
  const notification = { jsonrpc: "2.0", method: "notifications/roots/list_changed" };
  for (let round = 0; round < 5; round++) bridge.send(...Array(1000).fill(notification));
  bridge.send({ jsonrpc: "2.0", id: 9, method: "ping" });
  expect(await waitFor(() => bridge.replies().find((reply) => reply.id === 9))).toMatchObject({ result: {} });
});

test.each(["SIGTERM", "SIGINT", "SIGHUP"] as const)(
  "standalone, a bridge sent %s gives up its running call as if its client had cancelled it, and audits that",
  async (signal) => {
    const started = await startWithAgent({ defaultPolicy: "allow" });
    const mark = marks(started);
    await started.app.stop();
    const agent = await Agent.overStdio(started.app.dataDir, "--standalone");
    const command = `touch ${mark.path("started")}; sleep 3; touch ${mark.path("finished")}`;
    const running = calls(agent, 1, () => ({ host_name: "web", command }));
    await waitFor(() => mark.count(["started"]) === 1);
    const exited = new Promise((resolve) => {
      agent.client.onclose = () => resolve("closed");
    });
    process.kill((agent.client.transport as StdioClientTransport).pid ?? 0, signal);
    await exited;
    await running.settled();
    expect(readAuditLog(started.app.dataDir).find((entry) => entry.summary === command)).toMatchObject({
      ok: false,
      error: expect.stringContaining("cancelled by its client while it ran"),
    });
  },
);
