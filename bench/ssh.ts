import { spawn } from "node:child_process";
import { once } from "node:events";
import { readdirSync, readFileSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";
import { type Headless, Process, type SshServer, startHeadless, startRelay, startSshd } from "../tests/support";
import { type Benchmark, type Figure, MIB, median, seconds } from "./support/figure";

const CIPHER = "chacha20-poly1305@openssh.com";
const BATCH_MS = 12;
const IDLE_SECONDS = 3;

/**
 * Writes `mebibytes` and prints, on standard error, the nanoseconds that took, so that no login is timed. The text
 * before them fills the windows, and the part of the output that our command keeps.
 */
const flood = (mebibytes: number) =>
  `yes | head -c 10M; start=$(date +%s%N); dd if=/dev/zero bs=1M count=${mebibytes} status=none; ` +
  "echo $(($(date +%s%N) - start)) >&2";

async function bulkOutput(app: Headless, server: SshServer, port: number, mebibytes: number) {
  const speed = (nanoseconds: string) => mebibytes / (Number(nanoseconds) / 1e9);
  const { sessionId } = await app.connect(server, { port });
  const command = flood(mebibytes);
  const args = [...server.clientOptions(port), server.host, command];
  // In pairs, so that both meet the same load on the machine.
  const pairs = [];
  while (pairs.length < 5) {
    const ours = await app.invoke("exec_remote_command", { sessionId, command });
    const theirs = await spawn("ssh", args, { stdio: ["ignore", "ignore", "pipe"] }).stderr.toArray();
    pairs.push({ value: speed(ours.stderr), peer: speed(theirs.join("")) });
  }
  const { value, peer } = pairs.sort((a, b) => a.value / a.peer - b.value / b.peer)[2];
  await app.invoke("disconnect_session", { sessionId });
  return { unit: "MiB/s", value, peer: { name: "ssh", value: peer }, target: { atLeast: 0.9 } };
}

/** All the way to the events, beside a client that also has a terminal on the server. */
async function paneOutput(app: Headless, server: SshServer): Promise<Figure> {
  const mebibytes = 128;
  const command = `stty raw; head -c ${mebibytes * MIB} /dev/zero; exit`;
  const pane = await app.openPane(await app.connect(server));
  await pane.run("true");
  pane.keepOutput = false;
  const ours = await seconds(() => pane.write(`${command}\r`).then(() => pane.waitForClose()));
  const ssh = spawn("ssh", ["-tt", ...server.clientOptions(), server.host, command]);
  await once(ssh.stdout, "data");
  const theirs = await seconds(() => once(ssh.stdout.resume(), "end"));
  const peer = { name: "ssh -tt", value: mebibytes / theirs };
  return { name: "pane output, loopback", unit: "MiB/s", value: mebibytes / ours, peer };
}

async function echoDelay(app: Headless, server: SshServer): Promise<Figure> {
  const millis = (type: () => Promise<unknown>) => median(101, async () => 1000 * (await seconds(type)));
  const pane = await app.openPane(await app.connect(server));
  await pane.write("echo rea''dy; exec cat\r");
  await pane.waitForText("ready\n");
  let echoed = () => {};
  const stop = app.on("terminal-data", () => echoed());
  const ours = await millis(() => {
    const echo = new Promise<void>((resolve) => {
      echoed = resolve;
    });
    return Promise.all([pane.write("x"), echo]);
  });
  stop();

  const ssh = new Process("ssh", ["-tt", ...server.clientOptions(), server.host, "echo ready; exec cat"]);
  await ssh.waitForOutput("ready\r\n");
  const theirs = await millis(() => {
    ssh.child.stdin.write("x");
    return once(ssh.child.stdout, "data");
  });
  const name = `keystroke echo beyond the ${BATCH_MS} ms batch (ssh: ${theirs.toFixed(2)} ms)`;
  return { name, unit: "ms", value: ours - BATCH_MS, target: { atMost: 2 } };
}

async function idleWakeUps(server: SshServer): Promise<Figure> {
  const app = await startHeadless();
  await (await app.openPane(await app.connect(server, { keepaliveSec: 0 }))).run("true");
  const threads = `/proc/${app.process.pid}/task`;
  const switches = () =>
    readdirSync(threads)
      .flatMap((id) => [...readFileSync(`${threads}/${id}/status`, "utf8").matchAll(/ctxt_switches:\s*(\d+)/g)])
      .reduce((sum, match) => sum + Number(match[1]), 0);
  await sleep(500);
  const before = switches();
  await sleep(IDLE_SECONDS * 1000);
  const name = `wake-ups of an idle session in ${IDLE_SECONDS} s`;
  return { name, unit: "", value: switches() - before, target: { atMost: 0 } };
}

const benchmark: Benchmark = async (report) => {
  const [server, app] = await Promise.all([startSshd({ config: [`Ciphers ${CIPHER}`] }), startHeadless()]);
  const relay = await startRelay(server.port, { roundTripMs: 40 });
  report({ name: "channel output, loopback", ...(await bulkOutput(app, server, server.port, 512)) });
  report({ name: "channel output, 40 ms", ...(await bulkOutput(app, server, relay.port, 96)) });
  report(await paneOutput(app, server));
  report(await echoDelay(app, server));
  report(await idleWakeUps(server));
};

export default benchmark;
