import { execFileSync, spawnSync } from "node:child_process";
import {
  appendFileSync,
  existsSync,
  mkdirSync,
  readFileSync,
  rmSync,
  statSync,
  symlinkSync,
  truncateSync,
  writeFileSync,
} from "node:fs";
import { userInfo } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { type Json, onCleanup, startHeadless, tempDir, waitFor } from "../support";
import { auditChain, auditHash, auditLines } from "../support/audit-chain";
import { Agent, auditLogPath, enableMcp, readAuditLines, readAuditLog, startWithAgent } from "../support/mcp";

const DAY = 86_400_000;

async function start(entries?: Json[]) {
  const app = await startHeadless();
  const path = auditLogPath(app.dataDir);
  const store = (lines: Json[]) => writeFileSync(path, auditLines(lines));
  if (entries) store(entries);
  const agent = await Agent.overHttp(await enableMcp(app));
  return { app, agent, path, store, verify: () => app.invoke("mcp_verify_audit_chain") };
}

test("calls are chained, announced, and stored without their secrets", async () => {
  const { app, agent, path, verify } = await start();
  expect(await verify()).toEqual({ valid: true, count: 0, brokenIndex: null });
  await agent.call("login password=hunter2 |\n 服务器");
  await Promise.all(Array.from({ length: 20 }, () => agent.call("x".repeat(100_000))));

  const entries = readAuditLog(app.dataDir);
  expect(Object.keys(entries[0])).toEqual(Object.keys(auditChain([{}])[0]));
  expect(entries[0]).toMatchObject({ clientName: "test-agent 1.0", hostId: null, ok: false, prevHash: "0".repeat(64) });
  expect(entries.map((entry) => entry.entryHash)).toEqual(entries.map((entry) => auditHash(entry)));
  expect(await verify()).toEqual({ valid: true, count: 21, brokenIndex: null });
  expect(await app.nextEvent("mcp-audit")).toEqual(entries[0]);
  expect(await app.invoke("mcp_get_audit_log")).toEqual(entries);
  expect(readFileSync(path, "utf8")).not.toContain("hunter2");
  expect(statSync(path).size).toBeLessThan(300_000);
  expect(statSync(path).mode & 0o777).toBe(0o600);

  await app.invoke("mcp_clear_audit_log");
  expect(existsSync(path)).toBe(false);
  await agent.call("x");
  expect(await verify()).toMatchObject({ valid: true, count: 1 });
});

test("an exec entry keeps the whole command as it ran, hiding only its secrets", async () => {
  const { app, server, succeed } = await startWithAgent({ defaultPolicy: "allow" });
  const summaries = () => readAuditLog(app.dataDir).map(({ summary }) => summary);
  const long = "x".repeat(10_000);
  const command = `echo -----BEGIN PRIVATE KEY----- >/dev/null; touch ran; echo password=hunter2 ${long}`;
  await succeed("ssh_exec", { host_name: "web", command, cwd: server.home });
  expect(existsSync(join(server.home, "ran"))).toBe(true);
  expect(summaries().at(-1)).toBe(
    `cd '${server.home}' && echo [REDACTED_PRIVATE_KEY] >/dev/null; touch ran; echo password=[REDACTED] ${long}`,
  );

  // A snippet's values are one argument each, and the command that the log names is the one that ran.
  await app.invoke("upsert_snippet", { snippet: { title: "jobs", command: `cd ${server.home} && echo {{user}}` } });
  const user = "cron; touch pwned #";
  const { executedCommand, stdout } = await succeed("run_snippet", {
    host_name: "web",
    title: "jobs",
    variables: { user },
  });
  expect(stdout).toBe(`${user}\n`);
  expect(executedCommand).toBe(`cd ${server.home} && echo 'cron; touch pwned #'`);
  expect(existsSync(join(server.home, "pwned"))).toBe(false);
  expect(summaries().at(-1)).toBe(executedCommand);
});

test("any change to a record is found, at its line", async () => {
  const [first, second, third] = auditChain([{ version: 1 }, {}, {}]);
  const { app, path, store, verify } = await start([first, "", ` ${JSON.stringify(second)}\r`, third]);
  expect(await verify()).toEqual({ valid: true, count: 3, brokenIndex: null });

  const altered = (value: Json) => ({ number: value + 1, boolean: !value })[typeof value as string] ?? `${value}x`;
  const edits = Object.entries(second).map(([key, value]) => [{ ...second, [key]: altered(value) }, third]);
  const repeatedKey = JSON.stringify(second).replace("{", '{"summary":"ls",');
  const others = [[third], [third, second], [first], ["{"], [repeatedKey], [Object.values(second)]];
  for (const rest of [...edits, ...others]) {
    store([first, ...rest]);
    expect(await verify(), JSON.stringify(rest[0])).toEqual({ valid: false, count: 1, brokenIndex: 1 });
  }
  store([first]);
  appendFileSync(path, Buffer.from([0xff, 0x0a]));
  expect(await app.invoke("mcp_get_status")).toMatchObject({ auditChainValid: false, auditCount: 1 });

  // Far larger than the memory that would hold it whole, a log is still checked, up to where it breaks.
  store([first, second]);
  truncateSync(path, 2 ** 40);
  expect(await verify()).toEqual({ valid: false, count: 2, brokenIndex: 2 });
  expect(await app.invoke("mcp_get_status")).toMatchObject({ auditChainValid: false, auditCount: 2 });
});

test("a line that a crash cut off is set aside, and the chain goes on", async () => {
  const [first] = auditChain([{}]);
  const { app, agent, path, verify } = await start([first]);
  appendFileSync(path, '{"id":"cut');
  // The torn end of a write is no tampering, before the next record as after it.
  expect(await verify()).toMatchObject({ valid: true, count: 1 });
  await agent.call("next");
  expect(await app.invoke("mcp_get_audit_log")).toMatchObject([first, { tool: "next", prevHash: first.entryHash }]);
  expect(await verify()).toMatchObject({ valid: true, count: 2 });
  expect(readFileSync(`${path}.torn`, "utf8")).toBe('{"id":"cut\n');
  expect(readFileSync(join(app.dataDir, "logs/tessaron.log"), "utf8")).toContain("was cut off by an earlier write");
  // Only the end of the file can be the torn end of a write.
  appendFileSync(path, '{"id":"cut\n');
  await agent.call("after");
  expect(await verify()).toMatchObject({ valid: false, brokenIndex: 2 });
});

test("a log that cannot be used does not verify, and its entries are still listed", async () => {
  const { app, agent, path, verify } = await start();
  mkdirSync(path);
  await agent.call("unwritten");
  expect(await app.invoke("mcp_get_audit_log")).toMatchObject([{ tool: "unwritten" }]);
  expect(await verify()).toEqual({ valid: false, count: 0, brokenIndex: 0 });
});

test("a call whose record cannot be written does not run", async () => {
  const { app, server, agent } = await startWithAgent({ defaultPolicy: "allow", requireApprovalForHighRisk: false });
  const path = auditLogPath(app.dataDir);
  const marker = join(server.home, "ran");
  const unmounted = join(tempDir("mount-point"), "mcp_audit.jsonl");
  const unusable: [string, () => void][] = [
    ["a folder", () => mkdirSync(path)],
    // The empty folder that a disk is mounted on: the log is not to be made anew there.
    ["a link to a disk that is not mounted", () => symlinkSync(unmounted, path)],
    ["a link to a device", () => symlinkSync("/dev/null", path)],
  ];
  for (const [form, make] of unusable) {
    make();
    for (const args of [
      { host_name: "web", command: `touch ${marker}` },
      { host_name: "web", command: "uptime" },
    ]) {
      const { isError, text } = await agent.call("ssh_exec", args);
      expect([isError, text], form).toEqual([
        true,
        expect.stringMatching(
          /^\[AUDIT_UNAVAILABLE\] The audit log cannot be written \(.*mcp_audit\.jsonl.*\), so the call was not run/,
        ),
      ]);
    }
    expect(existsSync(marker), form).toBe(false);
    rmSync(path, { recursive: true });
  }
  expect(existsSync(unmounted)).toBe(false);
  expect(await app.invoke("mcp_get_audit_log")).toMatchObject(
    Array(2 * unusable.length).fill({ tool: "ssh_exec", ok: false, decision: "denied" }),
  );

  expect((await agent.call("ssh_exec", { host_name: "web", command: `touch ${marker}` })).isError).toBe(false);
  expect(existsSync(marker)).toBe(true);
  const [started, outcome, ...rest] = readAuditLines(app.dataDir);
  expect([started, outcome, rest]).toMatchObject([
    { tool: "ssh_exec", ok: false, decision: "allow", error: expect.stringMatching(/^started; its outcome follows/) },
    { id: started.id, tool: "ssh_exec", ok: true, decision: "allow", error: null },
    [],
  ]);
  expect(await app.invoke("mcp_get_audit_log")).toMatchObject([...Array(2 * unusable.length).fill({}), outcome]);
});

/** A folder on a file system of its own, of `size`, which the test can fill. Takes root. */
function smallDisk(size: string): string {
  const folder = tempDir("disk");
  execFileSync("mount", ["-t", "tmpfs", "-o", `size=${size},mode=700`, "tessaron-test", folder]);
  onCleanup(() => void spawnSync("umount", ["--lazy", folder]));
  return folder;
}

/** Fills the file system of `folder` to the last byte. */
function fill(folder: string): string {
  const filler = join(folder, "filler");
  for (let chunk = 1 << 20; chunk >= 1; chunk >>= 1) {
    try {
      for (;;) appendFileSync(filler, Buffer.alloc(chunk));
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== "ENOSPC") throw error;
    }
  }
  return filler;
}

test.skipIf(userInfo().uid !== 0)("on a full disk no call runs, and none is answered ok (needs root)", async () => {
  const dataDir = join(smallDisk("8m"), "data");
  const { app, server, agent, succeed } = await startWithAgent({ defaultPolicy: "allow" }, undefined, { dataDir });
  await succeed("ssh_exec", { host_name: "web", command: "true" });
  rmSync(auditLogPath(dataDir));
  const filler = fill(dataDir);

  const marker = join(server.home, "ran");
  for (let call = 0; call < 5; call++) {
    const { isError, text } = await agent.call("ssh_exec", { host_name: "web", command: `touch ${marker}` });
    expect([isError, text]).toEqual([true, expect.stringMatching(/^\[AUDIT_UNAVAILABLE\] .*No space left on device/)]);
  }
  expect(existsSync(marker)).toBe(false);
  expect(statSync(auditLogPath(dataDir)).size).toBe(0);
  // A save that the disk refuses says which file.
  expect(await app.failure("upsert_snippet", { snippet: { command: "x" } })).toBe(
    `failed writing ${dataDir}/snippets.json: No space left on device`,
  );

  rmSync(filler);
  await succeed("ssh_exec", { host_name: "web", command: `touch ${marker}` });
  expect(existsSync(marker)).toBe(true);
  expect(await app.invoke("mcp_verify_audit_chain")).toMatchObject({ valid: true, count: 2 });
});

test("a call that is running when the program is killed keeps its entry", async () => {
  const { app, server, endpoint } = await startWithAgent({ defaultPolicy: "allow" });
  const runs = join(server.home, "runs");
  for (let round = 1; round <= 3; round++) {
    const agent = await Agent.overHttp(endpoint);
    const command = `echo ${round} >> ${runs}; sleep 30`;
    const call = agent.call("ssh_exec", { host_name: "web", command }).catch(() => {});
    await waitFor(() => existsSync(runs) && readFileSync(runs, "utf8").split("\n").length > round);
    await app.kill();
    await call;
    expect(readAuditLog(app.dataDir).at(-1)).toMatchObject({
      tool: "ssh_exec",
      summary: command,
      ok: false,
      decision: "allow",
      error: expect.stringContaining("without one the program ended before the call did"),
    });
    await app.restart();
    expect(await app.invoke("mcp_verify_audit_chain")).toMatchObject({ valid: true, count: round });
    await expect.poll(async () => (await app.invoke("mcp_get_status")).running).toBe(true);
  }
});

test("retention drops old records, but never mends a broken chain", async () => {
  const chain = auditChain([{ timestampMs: Date.now() - 8 * DAY }, { version: 1 }, ...Array(500).fill({})]);
  const forged = chain.with(2, { ...chain[2], summary: "innocent" });
  const { app, agent, store, verify } = await start(forged);
  expect(await app.invoke("mcp_get_audit_log")).toEqual(forged.slice(-500));
  expect(readAuditLog(app.dataDir)).toEqual(forged);

  store(chain);
  await app.updateSettings({ mcp: { auditRetentionDays: 0 } });
  await app.invoke("mcp_get_audit_log");
  expect(await verify()).toMatchObject({ valid: true, count: 502 });

  await app.updateSettings({ mcp: { auditRetentionDays: 7 } });
  await app.invoke("mcp_get_audit_log");
  await agent.call("after");
  const [oldest] = readAuditLog(app.dataDir);
  expect(oldest).toMatchObject({ id: chain[1].id, entryHash: auditHash(oldest) });
  expect(await verify()).toMatchObject({ valid: true, count: 502 });
});

test("no setting of the clock makes retention drop what a steady clock would keep", async () => {
  const now = Date.now();
  const chain = auditChain([
    { timestampMs: now - 45 * DAY },
    { timestampMs: now - 40 * DAY },
    { timestampMs: now - 3 * DAY },
    // Written after the one before, while the clock was 35 days behind: it is at most 3 days old.
    { timestampMs: now - 35 * DAY },
    { timestampMs: now - DAY },
  ]);
  const { app, verify } = await start(chain);
  await app.updateSettings({ mcp: { auditRetentionDays: 30 } });
  expect(await app.invoke("mcp_get_audit_log")).toEqual(
    chain.slice(2).map(({ id }) => expect.objectContaining({ id })),
  );
  expect(readAuditLog(app.dataDir).map((entry) => entry.id)).toEqual(chain.slice(2).map((entry) => entry.id));
  expect(await verify()).toMatchObject({ valid: true, count: 3 });

  // A log that nothing has been added to while the clock moved 40 days ahead is not aged by it.
  const idle = auditChain([{ timestampMs: now - 45 * DAY }, { timestampMs: now - 40 * DAY }]);
  const quiet = await start(idle);
  await quiet.app.updateSettings({ mcp: { auditRetentionDays: 30 } });
  expect(await quiet.app.invoke("mcp_get_audit_log")).toHaveLength(2);
  expect(readAuditLog(quiet.app.dataDir)).toHaveLength(2);
});

test("an export of a log larger than it holds says in its first row how much it left out", async () => {
  const MiB = 1 << 20;
  const chain = auditChain(
    Array.from({ length: 70 }, (_, at) => ({
      timestampMs: 1_700_000_000_000 + at,
      summary: `${at} ${"x".repeat(MiB)}`,
    })),
  );
  const { app } = await start(chain);
  const lines = (await app.invoke("mcp_export_audit_csv")).split("\n");
  const note = lines[1].split(",");
  expect(note.slice(3, 6)).toEqual(["audit_export", "", "truncated"]);
  expect(note[11]).toBe("");
  const rows = lines.length - 3; // the header, the note and the end of the last line
  const leftOut = 70 - rows;
  expect(leftOut).toBeGreaterThan(0);
  expect(note[9]).toContain(`更早的 ${leftOut} 条记录`);
  // The newest entries are the ones kept, in their order.
  expect(lines[2].startsWith("2023-11-14T22:13:20.0")).toBe(true);
  expect(lines[lines.length - 2]).toContain(",69 x");
  // A log that fits has no such row.
  const { app: small } = await start(auditChain([{}]));
  expect((await small.invoke("mcp_export_audit_csv")).split("\n")).toHaveLength(3);
});

test("the CSV export quotes its cells and holds no formula", async () => {
  const chain = auditChain([
    { timestampMs: 1_700_000_000_000, summary: 'echo "a",\r\nb' },
    { timestampMs: -1, clientName: "=cmd|'/c calc'!A1", summary: " @SUM(1,2)", ok: false, error: "-1" },
    { timestampMs: 253_402_300_800_000 },
    { timestampMs: Number.MAX_SAFE_INTEGER },
  ]);
  const { app } = await start([...chain, "not a record"]);
  expect((await app.invoke("mcp_export_audit_csv")).split("\n")).toEqual([
    "\uFEFFtimestamp_utc,client,host,tool,risk,decision,approval_scope,ok,duration_ms,summary,error,entry_hash",
    `2023-11-14T22:13:20+00:00,agent,web,ssh_exec,medium,allow,,true,12,"echo ""a"",  b",,${chain[0].entryHash}`,
    `1969-12-31T23:59:59.999+00:00,'=cmd|'/c calc'!A1,web,ssh_exec,medium,allow,,false,12,"' @SUM(1,2)",'-1,${chain[1].entryHash}`,
    expect.stringMatching(/^\+10000-01-01T00:00:00\+00:00,/),
    expect.stringMatching(/^9007199254740991,/),
    "",
  ]);
});
