import { randomBytes } from "node:crypto";
import { appendFileSync, rmSync } from "node:fs";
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
import { type Benchmark, MIB, seconds } from "./support/figure";

type Direction = "upload" | "download";
type Copy = (direction: Direction, source: string, folder: string, isDir: boolean) => Promise<unknown>;

const RUNS = 3;
const SLOWEST_RUN_MS = 300_000;

function largeFile(mebibytes: number): string {
  const path = join(tempDir("source"), "large");
  const block = randomBytes(MIB);
  for (let i = 0; i < mebibytes; i++) appendFileSync(path, block);
  return path;
}

/** `sftp` over a connection that is open already, as ours is. Like us it syncs what it downloads. */
async function openSshClient(server: SshServer, port: number): Promise<Copy> {
  const dir = tempDir("sftp");
  const options = [...server.clientOptions(port), `-oControlPath=${dir}/master`];
  new Process("ssh", [...options, "-M", "-N", server.host]);
  await waitFor(() =>
    run("ssh", [...options, "-O", "check", server.host]).then(
      () => true,
      () => false,
    ),
  );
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
  return { app, ours, theirs: await openSshClient(server, port) };
}

async function time(copy: Copy, direction: Direction, source: string, isDir = false): Promise<number> {
  const folder = tempDir("target");
  const taken = await seconds(() => copy(direction, source, folder, isDir));
  await run("diff", ["-rq", source, join(folder, basename(source))]);
  rmSync(folder, { recursive: true });
  return taken;
}

const benchmark: Benchmark = async (report) => {
  const server = await startSshd({ config: ["Ciphers aes256-gcm@openssh.com"] });
  const [near, far] = [await clients(server, 0), await clients(server, 40)];
  const smallFiles = Array.from({ length: 300 }, (_, i) => [`file-${i}`, randomBytes(4096)]);

  const large = { amount: 1024, unit: "MiB/s", source: largeFile(1024), isDir: false, runs: RUNS };
  const medium = { ...large, amount: 256, source: largeFile(256) };
  const small = {
    amount: 300,
    unit: "files/s",
    source: writeFiles(tempDir("source"), Object.fromEntries(smallFiles)),
    isDir: true,
    runs: 1,
  };
  const cases = [
    { name: "1 GiB, loopback", route: near, load: large, upload: 1, download: 1 },
    { name: "256 MiB, 40 ms", route: far, load: medium, upload: 1, download: 2 },
    { name: "300 small files, 40 ms", route: far, load: small, upload: 1.5, download: 1.5 },
  ];

  for (const direction of ["download", "upload"] as const) await time(near.ours, direction, medium.source);
  const peakAfterMedium = near.app.rss("peak");

  for (const { name, route, load, ...targets } of cases) {
    for (const direction of ["download", "upload"] as const) {
      // In turns, so that a change in the machine's load falls on both. What disturbs a run only ever slows it.
      const best = { ours: 0, theirs: 0 };
      for (let round = 0; round < load.runs; round++) {
        for (const client of ["ours", "theirs"] as const) {
          const rate = load.amount / (await time(route[client], direction, load.source, load.isDir));
          best[client] = Math.max(best[client], rate);
        }
      }
      report({
        name: `${direction}, ${name}`,
        unit: load.unit,
        value: best.ours,
        peer: { name: "sftp", value: best.theirs },
        target: { atLeast: targets[direction] },
      });
    }
  }

  report({
    name: "peak memory after 1 GiB",
    unit: "MiB",
    value: near.app.rss("peak") / MIB,
    peer: { name: "after 256 MiB", value: peakAfterMedium / MIB },
    target: { atMost: 1.5 },
  });
};

export default benchmark;
