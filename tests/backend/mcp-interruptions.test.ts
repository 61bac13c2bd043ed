// What becomes of tool calls when the endpoint, the desktop program or the settings change under them.

import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { expect, test } from "vitest";
import { type Json, waitFor } from "../support";
import { Agent, readAuditLog, startWithAgent } from "../support/mcp";

async function start(defaultPolicy: string) {
  const started = await startWithAgent({ defaultPolicy });
  const [runs, gate] = [join(started.server.home, "runs"), join(started.server.home, "gate")];
  return {
    ...started,
    /** Notes its run, and lasts until `finish`. */
    slowCall: { host_name: "web", command: `echo run >> ${runs}; until [ -e ${gate} ]; do sleep 0.05; done` },
    runs: () => (existsSync(runs) ? readFileSync(runs, "utf8") : ""),
    finish: () => writeFileSync(gate, ""),
  };
}

const uptime = { host_name: "web", command: "echo up" };

test("a save that keeps the endpoint keeps its calls, a new port lets them finish, and switching off ends them", async () => {
  const { app, agent, slowCall, runs, finish, endpoint } = await start("ask");
  const approve = async () => {
    const { promptId } = await app.nextEvent("mcp-approval-prompt");
    return () => app.invoke("mcp_resolve_approval", { promptId, scope: "once" });
  };

  // A font size, and then a new port, while the call waits for its approval: it is answered on its own connection.
  const kept = agent.call("ssh_exec", uptime);
  const answerKept = await approve();
  await app.updateSettings({ fontSize: 15 });
  expect((await app.invoke("mcp_get_status")).port).toBe(endpoint.port);
  const moved = await app.updateSettings({ mcp: { port: endpoint.port + 1 } });
  expect(moved.mcp.port).toBe(endpoint.port + 1);
  await answerKept();
  expect((await kept).value.stdout).toBe("up\n");

  const { url } = await app.invoke("mcp_get_status");
  const movedAgent = await Agent.overHttp({ ...endpoint, url });
  const cut = expect(movedAgent.call("ssh_exec", slowCall)).rejects.toThrow();
  const { promptId } = await app.nextEvent("mcp-approval-prompt");
  await app.updateSettings({ mcp: { enabled: false } });
  await cut;
  expect(await app.nextEvent("mcp-audit", (entry) => entry.summary.startsWith("echo run"))).toMatchObject({
    decision: "denied",
    ok: false,
  });
  expect(await app.invoke("mcp_resolve_approval", { promptId, scope: "once" })).toBe(false);
  finish();
  expect(runs()).toBe("");
});

test("a tool that runs through a restart runs once, is audited, and its bridge is told how it ended", async () => {
  const { app, slowCall, runs, finish, endpoint } = await start("allow");
  const agent = await Agent.overStdio(app.dataDir);
  const call = agent.call("ssh_exec", slowCall);
  await waitFor(runs);
  await app.updateSettings({ mcp: { port: endpoint.port + 1 } });
  // The bridge finds the endpoint at its new address.
  expect((await agent.call("ssh_exec", uptime)).value.stdout).toBe("up\n");

  finish();
  expect(await call).toMatchObject({ isError: false });
  await app.nextEvent("mcp-audit", (entry) => entry.summary.startsWith("echo run") && entry.ok);
  expect([runs(), readAuditLog(app.dataDir).length]).toEqual(["run\n", 2]);
});

test("a tool that is running at exit is audited, and the bridge goes on alone", async () => {
  const { app, slowCall, runs, finish } = await start("allow");
  const agent = await Agent.overStdio(app.dataDir);
  const call = agent.call("ssh_exec", slowCall);
  await waitFor(runs);
  await app.stop();
  expect((await call).isError).toBe(true);
  finish();
  expect((await agent.call("ssh_exec", uptime)).value.stdout).toBe("up\n");

  expect([runs(), readAuditLog(app.dataDir).length]).toEqual(["run\n", 2]);
  await app.restart();
  // Each call that ran has its entry from before it ran and its outcome.
  expect(await app.invoke("mcp_verify_audit_chain")).toMatchObject({ valid: true, count: 4 });
});

test("the local core obeys later settings, and waits for the desktop program to let go of the folder", async () => {
  const { app, host } = await start("allow");
  const refused = await Agent.overStdio(app.dataDir, "--standalone").catch((error: Error) => error);
  expect(refused).toBeInstanceOf(Error);
  await app.updateSettings({ mcp: { hostPolicies: { [host.id]: "deny" } } });
  await app.stop();

  const agent = await Agent.overStdio(app.dataDir, "--standalone");
  expect((await agent.call("ssh_exec", uptime)).text).toContain("[POLICY_DENIED]");
  const settingsFile = join(app.dataDir, "settings.json");
  const settings = JSON.parse(readFileSync(settingsFile, "utf8"));
  writeFileSync(settingsFile, JSON.stringify({ ...settings, mcp: { ...settings.mcp, hostPolicies: {} } }));
  expect((await agent.call("ssh_exec", uptime)).value.stdout).toBe("up\n");
  const hosts: Json[] = JSON.parse(readFileSync(join(app.dataDir, "hosts.json"), "utf8"));
  expect(hosts).toMatchObject([{ name: "web", lastConnectedAt: expect.any(Number) }]);
});

test("a desktop program that starts while the bridge itself runs a long call gives it up soon, and takes the next", async () => {
  const { app, server } = await start("allow");
  await app.stop();
  const agent = await Agent.overStdio(app.dataDir);
  const [started, finished] = [join(server.home, "started"), join(server.home, "finished")];
  const call = agent.call("ssh_exec", { host_name: "web", command: `touch ${started}; sleep 30; touch ${finished}` });
  await waitFor(() => existsSync(started));
  const asked = Date.now();
  const restarted = app.restart();
  // A call made while the desktop program waits for the folder goes to it once it has the folder, and the bridge
  // does not take the folder back meanwhile.
  await waitFor(() => agent.remarks.includes("asks for the data folder"));
  const meanwhile = agent.call("ssh_exec", { host_name: "web", command: "echo meanwhile" });
  // The call under way is given up after a few seconds, stopped, and its client told so; the window does not wait.
  const given_up = await call;
  expect(given_up.isError, given_up.text).toBe(true);
  expect(given_up.text).toMatch(/given up \(the Tessaron window started, and took over\) while it ran/);
  expect(given_up.text).not.toMatch(/may still be running/);
  await restarted;
  expect(Date.now() - asked).toBeLessThan(25_000);
  expect(await meanwhile).toMatchObject({ isError: false, value: { stdout: "meanwhile\n" } });
  expect(await app.nextEvent("mcp-audit", (entry) => entry.summary === "echo meanwhile")).toMatchObject({ ok: true });
  expect((await agent.call("ssh_exec", uptime)).value.stdout).toBe("up\n");
  await sleep(1000);
  expect(existsSync(finished)).toBe(false);
}, 60000);
