// The soak: round after round of work and faults in one process, which must come to rest as it began.

import assert from "node:assert/strict";
import { readdirSync, readlinkSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { type Headless, listen, residentBytes, type SshServer, startHeadless, startSshd, waitFor } from "../support";
import { openScope } from "../support/cleanup";
import { buildDir } from "../support/folders";
import { Agent, enableMcp } from "../support/mcp";
import { faults } from "./faults";
import { Round } from "./round";
import { Cargo, type Stage } from "./seat";

const SESSIONS = 50;
const MIB = 1 << 20;

async function setStage(app: Headless, server: SshServer): Promise<Stage> {
  // The limit keeps transfers under way when a fault strikes.
  await app.updateSettings({ sftpConcurrency: 16, sftpSpeedLimitKbps: 8192 });
  const agent = await Agent.overHttp(await enableMcp(app, { defaultPolicy: "allow" }));
  const { hostId, sessionId } = await app.connect(server);
  // The program starts its threads, each with some descriptors, as connections need them.
  const others = await Promise.all(Array.from({ length: SESSIONS }, () => app.invoke("connect_host", { hostId })));
  await Promise.all([{ sessionId }, ...others].map(({ sessionId }) => app.invoke("disconnect_session", { sessionId })));
  const echoPort = await listen(createServer({ allowHalfOpen: true }, (socket) => socket.pipe(socket)));
  const closedPanes = new Set<string>();
  app.on("terminal-closed", ({ paneId }) => closedPanes.add(paneId));
  return { app, agent, hostId, echoPort, closedPanes };
}

const descriptorFolder = (app: Headless) => `/proc/${app.process.pid}/fd`;
const descriptors = (app: Headless) => readdirSync(descriptorFolder(app));

async function comeToRest(app: Headless, descriptorsAtStart: number): Promise<void> {
  assert.deepEqual(await app.invoke("list_active_ssh_sessions"), []);
  assert.deepEqual(await app.invoke("list_tunnels"), []);
  await waitFor(
    () => descriptors(app).length <= descriptorsAtStart,
    () => `descriptors to close: ${descriptors(app).map((name) => readlinkSync(join(descriptorFolder(app), name)))}`,
  );
}

const mean = (values: number[]) => values.reduce((sum, value) => sum + value) / values.length;

/** The allocator's pools fill during the first third, and what it keeps varies from round to round. */
function checkMemory(heaps: number[]): void {
  const third = Math.floor(heaps.length / 3);
  if (third < faults.length) {
    console.log("That was too short to judge the memory.");
    return;
  }
  const [middle, last] = [mean(heaps.slice(third, -third)), mean(heaps.slice(-third))];
  assert(last <= middle * 1.2, `memory at rest grew from ${middle.toFixed()} to ${last.toFixed()} bytes`);
}

async function soak(minutes: number): Promise<void> {
  const [app, server] = await Promise.all([startHeadless(), startSshd()]);
  const stage = await setStage(app, server);
  const cargoes = Array.from({ length: SESSIONS }, () => new Cargo());
  const descriptorsAtStart = descriptors(app).length;

  const heaps: number[] = [];
  for (const end = Date.now() + minutes * 60_000; Date.now() < end; ) {
    const fault = faults[heaps.length % faults.length];
    const { succeeded, excused } = await Round.run(stage, cargoes, server, fault);
    await comeToRest(app, descriptorsAtStart);
    const heap = residentBytes(app.process.pid, "heap");
    heaps.push(heap);
    const rest = `${(heap / MIB).toFixed(1)} MiB, ${descriptors(app).length} descriptors`;
    console.log(`${fault.name.padEnd(22)}${succeeded} done, ${excused} failed with the server; at rest ${rest}`);
  }

  assert.equal((await app.invoke("mcp_verify_audit_chain")).valid, true);
  // A sanitizer's own bookkeeping grows.
  if (!buildDir.endsWith("san")) checkMemory(heaps);
}

const minutes = Number(process.argv[2]);
if (!(minutes > 0)) {
  console.error("usage: scripts/soak [minutes] [preset]");
  process.exit(2);
}
// An orderly exit also ends the servers that were started.
process.on("SIGINT", () => process.exit(130));

const cleanUp = openScope();
await soak(minutes)
  .catch((finding) => {
    console.error(finding);
    process.exitCode = 1;
  })
  .finally(cleanUp);
if (!process.exitCode) console.log("The soak found nothing.");
// After a finding, the other seats are still at work.
process.exit();
