// The soak: round after round of work and faults in one process, which must come to rest as it began.

import assert from "node:assert/strict";
import { readdirSync, readFileSync, readlinkSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { type Headless, listen, residentBytes, type SshServer, startHeadless, startSshd, waitFor } from "../support";
import { openScope } from "../support/cleanup";
import { buildDir } from "../support/folders";
import { Agent, enableMcp } from "../support/mcp";
import { faults } from "./faults";
import { unlessHung } from "./findings";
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

/** What a file or folder of /proc says, or nothing once what it describes has gone. */
function unlessGone<T>(read: () => T): T[] {
  try {
    return [read()];
  } catch {
    return [];
  }
}

function openFiles(pid: number): string[] {
  const folder = `/proc/${pid}/fd`;
  const names = unlessGone(() => readdirSync(folder)).flat();
  return names.flatMap((name) => unlessGone(() => readlinkSync(join(folder, name))));
}

/** A sanitizer starts its symbolizer the first time it looks at a stack, and talks to it through two pipes. */
function sanitizerFiles(app: Headless): Set<string> {
  const isSymbolizer = (pid: number) =>
    unlessGone(() => readFileSync(`/proc/${pid}/comm`, "utf8"))[0]?.includes("symbolizer");
  const symbolizers = app.process.tree().filter(isSymbolizer);
  return new Set(symbolizers.flatMap(openFiles).filter((file) => file.startsWith("pipe:")));
}

/** The program's own open files. */
function descriptors(app: Headless): string[] {
  const sanitizers = sanitizerFiles(app);
  return openFiles(app.process.pid).filter((file) => !sanitizers.has(file));
}

async function comeToRest(app: Headless, descriptorsAtStart: number): Promise<void> {
  assert.deepEqual(await app.invoke("list_active_ssh_sessions"), []);
  assert.deepEqual(await app.invoke("list_tunnels"), []);
  await waitFor(
    () => descriptors(app).length <= descriptorsAtStart,
    () => `descriptors to close: ${descriptors(app)}`,
  );
}

/** The program's own memory, without libraries and shared buffers, and its open descriptors. */
interface Rest {
  heap: number;
  descriptors: number;
}

const measure = (app: Headless): Rest => ({
  heap: residentBytes(app.process.pid, "heap"),
  descriptors: descriptors(app).length,
});
const show = ({ heap, descriptors }: Rest) => `${(heap / MIB).toFixed(1)} MiB, ${descriptors} descriptors`;
const mean = (values: number[]) => values.reduce((sum, value) => sum + value) / values.length;

/**
 * The first third is warm-up: the allocator's pools fill, and the blocking threads start as calls need them. After it,
 * what the pools keep at rest still varies by a few MiB from round to round, so the means of the later two thirds are
 * compared. About eight rounds of 50 sessions lie between them: 12 KiB left behind by each session exceeds the margin.
 */
const MEMORY_MARGIN_MIB = 4;

function checkMemory(rests: Rest[]): void {
  const third = Math.floor(rests.length / 3);
  if (third < faults.length) {
    console.log("That was too short to judge the memory.");
    return;
  }
  const heaps = rests.map(({ heap }) => heap / MIB);
  const [middle, last] = [mean(heaps.slice(third, -third)), mean(heaps.slice(-third))];
  assert(last <= middle + MEMORY_MARGIN_MIB, `memory at rest grew from ${middle.toFixed(1)} to ${last.toFixed(1)} MiB`);
}

async function soak(minutes: number): Promise<void> {
  const [app, server] = await Promise.all([startHeadless(), startSshd()]);
  const started = measure(app);
  const stage = await setStage(app, server);
  const cargoes = Array.from({ length: SESSIONS }, () => new Cargo());
  const descriptorsAtStart = descriptors(app).length;

  const rests: Rest[] = [];
  for (const end = Date.now() + minutes * 60_000; Date.now() < end; ) {
    const fault = faults[rests.length % faults.length];
    const { succeeded, excused } = await Round.run(stage, cargoes, server, fault);
    await unlessHung("the program to come to rest", comeToRest(app, descriptorsAtStart));
    const rest = measure(app);
    rests.push(rest);
    console.log(`${fault.name.padEnd(22)}${succeeded} done, ${excused} failed with the server; at rest ${show(rest)}`);
  }
  const [warm, last] = [rests[Math.max(Math.floor(rests.length / 3) - 1, 0)], rests[rests.length - 1]];
  console.log(`At the start ${show(started)}; after warm-up ${show(warm)}; at the end ${show(last)}.`);

  assert.equal((await unlessHung("the audit check", app.invoke("mcp_verify_audit_chain"))).valid, true);
  // A sanitizer's own bookkeeping grows.
  if (!buildDir.endsWith("san")) checkMemory(rests);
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
