import { readFileSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { expect, test } from "vitest";
import { freePort, type Json, listen, startHeadless, startSshd, waitFor } from "../support";

test("every host gets its own row, in the order asked, and an open session is used and kept", async () => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const open = await app.connect(server, { name: "open" });
  const closed = await app.saveHost(server, { name: "closed" });
  const telnet = await app.saveHost(server, { protocol: "telnet" });
  const hostIds = [closed.id, "", open.hostId, closed.id, "missing", telnet.id];

  const summary = await app.invoke("batch_exec", { req: { hostIds, command: " echo out; echo err >&2 " } });
  expect(summary).toMatchObject({ command: "echo out; echo err >&2", total: 4, succeeded: 2, failed: 2 });
  expect(summary.results).toMatchObject([
    { hostName: "closed", hostAddr: `127.0.0.1:${server.port}`, group: "Tests", reusedSession: false, error: null },
    { hostName: "open", ok: true, exitCode: 0, stdout: "out\n", stderr: "err\n", reusedSession: true },
    { hostName: "missing", hostAddr: "", exitCode: null, error: "host lookup failed: host not found: missing" },
    { ok: false, error: "protocol Telnet is not supported for non-interactive batch exec (SSH only)" },
  ]);
  expect(app.events("batch-exec-progress")).toEqual(expect.arrayContaining(summary.results));
  expect(await app.invoke("list_active_ssh_sessions")).toMatchObject([{ sessionId: open.sessionId }]);

  const failed = await app.invoke("batch_exec", { req: { hostIds: [closed.id], command: "echo no; exit 2" } });
  expect(failed.results).toMatchObject([{ ok: false, exitCode: 2, stdout: "no\n", error: "exited with status 2" }]);

  const refusal = (ids: string[], command: string) => app.failure("batch_exec", { req: { hostIds: ids, command } });
  expect(await refusal(hostIds, " ")).toBe("batch command cannot be empty");
  expect(await refusal([], "id")).toBe("select at least one host for batch execution");
  expect(await refusal([" "], "id")).toBe("no valid host IDs provided");
});

test("no more hosts run at once than asked", async () => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const hostIds = await Promise.all([1, 2, 3].map(async () => (await app.saveHost(server)).id));
  const command = "echo in >> ~/order; sleep 0.2; echo out >> ~/order";
  await app.trusting(() => app.invoke("batch_exec", { req: { hostIds, command, concurrency: 0 } }));
  expect(readFileSync(join(server.home, "order"), "utf8")).toBe("in\nout\n".repeat(3));
});

test("the deadline ends a hanging command, a silent server and an unanswered prompt", async () => {
  const [trusted, unknown, app] = await Promise.all([startSshd(), startSshd(), startHeadless()]);
  const hanging = await app.connect(trusted);
  await app.invoke("disconnect_session", { sessionId: hanging.sessionId });
  let hungUp = false;
  const silentPort = await listen(createServer((socket) => socket.resume().on("close", () => (hungUp = true))));
  const silent = await app.saveHost(trusted, { port: silentPort });
  const prompting = await app.saveHost(unknown);
  const refusing = await app.saveHost(trusted, { port: await freePort() });

  const hostIds = [hanging.hostId, silent.id, prompting.id, refusing.id];
  const req = { hostIds, command: "while echo .; do sleep 0.1; done", timeoutSec: 1 };
  const { results } = await app.invoke("batch_exec", { req });
  const timedOut = { ok: false, exitCode: null, stdout: "", error: "timed out after 5s" };
  expect(results).toMatchObject([timedOut, timedOut, timedOut, { error: expect.stringMatching(/refused/) }]);
  expect(app.events("batch-exec-progress")[0].hostId).toBe(refusing.id);

  expect(await app.invoke("list_active_ssh_sessions")).toEqual([]);
  await waitFor(() => hungUp && trusted.sessionPids().length + unknown.sessionPids().length === 0);
  // An answer that comes too late trusts nobody.
  const { promptId } = await app.nextEvent("host-key-verify", ({ port }) => port === unknown.port);
  await app.invoke("resolve_host_key_prompt", { promptId, trust: true });
  expect(await app.invoke("list_known_hosts")).toMatchObject([{ port: trusted.port }]);
});

test("the TCP probe tells open from closed, for all hosts or for some", async () => {
  const app = await startHeadless();
  const save = async (fields: Json) => {
    const input = { name: "host", group: "", host: "127.0.0.1", username: "me", authType: "agent", ...fields };
    return (await app.invoke("upsert_host", { input })).id;
  };
  const open = await save({ port: await listen(createServer()) });
  const closed = await save({ port: await freePort() });
  const serial = await save({ port: 0, host: "/dev/ttyS9", protocol: "serial" });

  const all = await app.invoke("probe_hosts_tcp", { timeoutMs: 60_000 });
  expect(all).toEqual([
    { hostId: open, reachable: true, rttMs: expect.any(Number), error: null },
    { hostId: closed, reachable: false, rttMs: null, error: "Connection refused" },
    { hostId: serial, reachable: false, rttMs: null, error: "serial device" },
  ]);
  expect(all[0].rttMs).toBeGreaterThan(0);
  expect(await app.invoke("probe_hosts_tcp", { hostIds: ["missing", serial, serial] })).toEqual([all[2]]);
});
