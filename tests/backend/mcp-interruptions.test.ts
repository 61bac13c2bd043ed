// What becomes of tool calls when the endpoint, the desktop program or the settings change under them.

import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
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

test("a restart ends the wait for an approval, and the call never runs", async () => {
  const { app, agent, slowCall, runs } = await start("ask");
  const cut = expect(agent.call("ssh_exec", slowCall)).rejects.toThrow();
  const { promptId } = await app.nextEvent("mcp-approval-prompt");
  await app.updateSettings({});
  await cut;
  expect(await app.nextEvent("mcp-audit")).toMatchObject({ decision: "denied", approvalScope: "deny", ok: false });
  expect(await app.invoke("mcp_resolve_approval", { promptId, scope: "once" })).toBe(false);
  expect(runs()).toBe("");
});

test("a tool that has started outlives a restart, runs once and is audited", async () => {
  const { app, slowCall, runs, finish } = await start("allow");
  const agent = await Agent.overStdio(app.dataDir);
  const call = agent.call("ssh_exec", slowCall);
  await waitFor(runs);
  await app.updateSettings({});
  expect(await call).toMatchObject({ isError: true, text: expect.stringContaining("may have run") });
  expect((await agent.call("ssh_exec", uptime)).value.stdout).toBe("up\n");

  finish();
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
