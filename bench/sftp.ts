import { randomBytes } from "node:crypto";
import { open, rm } from "node:fs/promises";
import { basename, join } from "node:path";
import {
  Process,
  run,
  type SshServer,
  startHeadless,
  startRelay,
  startSshd,
  tempDir,
  waitFor,
  writeFiles,
} from "../tests/support";
import { RemoteFiles } from "../tests/support/sftp";
import { openControlMaster } from "./support/control-master";
import { type Benchmark, type Figure, MIB, seconds } from "./support/figure";

type Direction = "upload" | "download";
type Copy = (direction: Direction, source: string, folder: string, isDir: boolean) => Promise<unknown>;
type Route = Record<"ours" | "theirs", Copy>;

const SLOWEST_RUN_MS = 300_000;

async function largeFile(mebibytes: number): Promise<string> {
  const path = join(tempDir("source"), "large");
  const file = await open(path, "w");
  const block = randomBytes(MIB);
  for (let i = 0; i < mebibytes; i++) await file.appendFile(block);
  // Or the system would write it out in the middle of a run.
  await file.sync();
  await file.close();
  return path;
}

/** `sftp` over a connection that is open already, as ours is. Like us it syncs what it downloads. */
async function openSshClient(server: SshServer, port: number): Promise<Copy> {
  const options = await openControlMaster(server, port);
  const sftp = new Process("sftp", [...options, "-q", "-b", "-", server.host]);
  let commands = 0;
  const perform = (command: string) => {
    sftp.child.stdin.write(`${command}\n!echo done-$((${++commands}))\n`);
    return waitFor(() => sftp.output.includes(`done-${commands}\n`), command, SLOWEST_RUN_MS);
  };
  await perform("pwd");
  return (direction, source, folder) => perform(`${direction === "upload" ? "put" : "get -f"} -R ${source} ${folder}`);
}

/** Both clients on one route to the server. */
async function clients(server: SshServer, roundTripMs: number) {
  const port = roundTripMs > 0 ? (await startRelay(server.port, { roundTripMs })).port : server.port;
  const app = await startHeadless();
  const files = new RemoteFiles(app, (await app.connect(server, { port })).sessionId);
  await files.call("list_dir", { path: "/" });
  const ours: Copy = (...request) => files.transfer(...request);
  return { app, files, ours, theirs: await openSshClient(server, port) };
}

interface Load {
  name: string;
  source: string;
  isDir?: boolean;
  amount: number;
  unit: string;
  runs: number;
}

async function rate(copy: Copy, direction: Direction, { source, isDir = false, amount }: Load): Promise<number> {
  const folder = tempDir("target");
  const taken = await seconds(() => copy(direction, source, folder, isDir));
  await run("diff", ["-rq", source, join(folder, basename(source))]);
  await rm(folder, { recursive: true });
  return amount / taken;
}

function figure(direction: Direction, load: Load, ours: number, theirs: number, atLeast: number): Figure {
  const peer = { name: "sftp", value: theirs };
  return { name: `${direction}, ${load.name}`, unit: load.unit, value: ours, peer, target: { atLeast } };
}

/** In turns, so that a change in the machine's load falls on both. What disturbs a run only ever slows it. */
async function inTurns(route: Route, direction: Direction, load: Load, atLeast: number): Promise<Figure> {
  let [ours, theirs] = [0, 0];
  for (let round = 0; round < load.runs; round++) {
    ours = Math.max(ours, await rate(route.ours, direction, load));
    theirs = Math.max(theirs, await rate(route.theirs, direction, load));
  }
  return figure(direction, load, ours, theirs, atLeast);
}

/** For a load that does nothing but wait for round trips. */
async function sideBySide(route: Route, direction: Direction, load: Load, atLeast: number): Promise<Figure> {
  const [ours, theirs] = await Promise.all([rate(route.ours, direction, load), rate(route.theirs, direction, load)]);
  return figure(direction, load, ours, theirs, atLeast);
}

/**
 * What joining two attempts costs: a transfer cancelled halfway and then resumed, against the same transfer from its
 * start. The resume proves the kept half by its digests on both sides before it goes on.
 */
async function resumeCost(
  route: Awaited<ReturnType<typeof clients>>,
  direction: Direction,
  load: Load,
): Promise<Figure> {
  const { app, files } = route;
  const source = load.source;
  const fresh = await seconds(() => route.ours(direction, source, tempDir("target"), false));
  const folder = tempDir("target");
  await app.updateSettings({ sftpSpeedLimitKbps: 200 * 1024 });
  const [taskId] = await files.start(direction, source, folder);
  const half = (load.amount * MIB) / 2;
  await app.nextEvent("transfer-progress", (task) => task.taskId === taskId && task.bytesTransferred >= half);
  await app.invoke("sftp_cancel_transfer", { taskId });
  await app.nextEvent("transfer-progress", (task) => task.taskId === taskId && task.status === "cancelled");
  await app.updateSettings({ sftpSpeedLimitKbps: 0 });
  const resumed = await seconds(() => route.ours(direction, source, folder, false));
  await run("cmp", [source, join(folder, basename(source))]);
  return {
    name: `${direction} resumed halfway, ${load.name}`,
    unit: "s",
    value: resumed,
    peer: { name: "from its start", value: fresh },
    // Proving the kept half reads it on both sides, at the speed of the slower digest.
    target: { atMost: 0.9 },
  };
}

const benchmark: Benchmark = async (report) => {
  const server = await startSshd({ config: ["Ciphers aes256-gcm@openssh.com"] });
  const [near, far, farDown, farUp] = await Promise.all([0, 40, 40, 40].map((ms) => clients(server, ms)));
  const smallFiles = Array.from({ length: 300 }, (_, i) => [`file-${i}`, randomBytes(4096)]);

  const large = { name: "1 GiB, loopback", source: await largeFile(1024), amount: 1024, unit: "MiB/s", runs: 2 };
  const medium = { ...large, name: "256 MiB, 40 ms", source: await largeFile(256), amount: 256 };
  const small = {
    name: "300 small files, 40 ms",
    source: writeFiles(tempDir("source"), Object.fromEntries(smallFiles)),
    isDir: true,
    amount: 300,
    unit: "files/s",
    runs: 1,
  };

  for (const direction of ["download", "upload"] as const) await rate(near.ours, direction, medium);
  const peakAfterMedium = near.app.rss("peak");
  report(await inTurns(near, "download", large, 1));
  report(await inTurns(near, "upload", large, 1));
  for (const direction of ["download", "upload"] as const) report(await resumeCost(near, direction, large));

  // These leave the machine nearly idle, so they share their minute, each on connections of its own.
  const mediumFile = async () => [await inTurns(far, "download", medium, 2), await inTurns(far, "upload", medium, 1)];
  const distant = [mediumFile(), sideBySide(farDown, "download", small, 1.5), sideBySide(farUp, "upload", small, 1.5)];
  for (const result of (await Promise.all(distant)).flat()) report(result);

  report({
    name: "peak memory after 1 GiB",
    unit: "MiB",
    value: near.app.rss("peak") / MIB,
    peer: { name: "after 256 MiB", value: peakAfterMedium / MIB },
    target: { atMost: 1.5 },
  });
};

export default benchmark;
