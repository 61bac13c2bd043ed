import { once } from "node:events";
import { connect, createServer } from "node:net";
import { freePort, LOOPBACK, listen, Process, run, startHeadless, startOnFreePort, startSshd } from "../tests/support";
import { type Benchmark, MIB, median, seconds } from "./support/figure";

const SIZE = 512 * MIB;
const BLOCK = ["-u", "-b", "262144"];
const ZEROS = `OPEN:/dev/zero,readbytes=${SIZE}`;
const NOWHERE = "OPEN:/dev/null";
const RUNS = 5;
const ROUND_TRIPS = 2000;

const listener = (port: number) => `TCP-LISTEN:${port},bind=${LOOPBACK},reuseaddr,fork`;
const socat = async (addresses: (port: number) => string[]) =>
  (await startOnFreePort((port) => new Process("socat", addresses(port)))).port;

const rate = async (args: string[]) => SIZE / MIB / (await seconds(() => run("socat", [...BLOCK, ...args])));

async function roundTripMicroseconds(port: number): Promise<number> {
  const socket = connect({ port, host: LOOPBACK, noDelay: true });
  const ping = async (count: number) => {
    for (let left = count; left > 0; left--) await Promise.all([once(socket, "data"), socket.write("x")]);
  };
  await ping(1);
  const taken = await seconds(() => ping(ROUND_TRIPS));
  socket.destroy();
  return (taken / ROUND_TRIPS) * 1e6;
}

const benchmark: Benchmark = async (report) => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const { sessionId } = await app.connect(server);

  /** Measures through our tunnel to `remotePort` and through OpenSSH's. */
  async function compare(remotePort: number, measure: (port: number) => Promise<number>) {
    const localPort = await freePort();
    await app.invoke("create_tunnel", { req: { sessionId, localPort, remoteHost: LOOPBACK, remotePort } });
    const forward = (port: number) => ["-N", "-L", `${LOOPBACK}:${port}:${LOOPBACK}:${remotePort}`, server.host];
    const peer = await startOnFreePort((port) => new Process("ssh", [...server.clientOptions(), ...forward(port)]));
    // In turns, so that a change in the machine's load meets both alike.
    const theirs: number[] = [];
    const value = await median(RUNS, async () => {
      theirs.push(await measure(peer.port));
      return measure(localPort);
    });
    return { value, peer: { name: "ssh -L", value: await median(RUNS, async () => theirs.pop() ?? 0) } };
  }

  const source = await socat((port) => ["-U", "-b", "262144", listener(port), ZEROS]);
  const download = await compare(source, (port) => rate([`TCP:${LOOPBACK}:${port}`, NOWHERE]));
  report({ name: "local tunnel, download", unit: "MiB/s", ...download, target: { atLeast: 0.9 } });

  const sink = await socat((port) => [...BLOCK, listener(port), NOWHERE]);
  const upload = await compare(sink, (port) => rate([ZEROS, `TCP:${LOOPBACK}:${port}`]));
  report({ name: "local tunnel, upload", unit: "MiB/s", ...upload, target: { atLeast: 0.9 } });

  const echo = await listen(createServer({ noDelay: true }, (socket) => socket.pipe(socket)));
  report({ name: "local tunnel, round trip", unit: "µs", ...(await compare(echo, roundTripMicroseconds)) });
};

export default benchmark;
