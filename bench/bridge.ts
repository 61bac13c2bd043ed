import { once } from "node:events";
import { Process, privateEnvironment, programPath, startHeadless } from "../tests/support";
import { enableMcp } from "../tests/support/mcp";
import { type Benchmark, median, seconds } from "./support/figure";

const RUNS = 21;
const INITIALIZE = '{"jsonrpc":"2.0","id":1,"method":"initialize"}\n';

export default (async (report) => {
  const app = await startHeadless();
  const env = privateEnvironment(app.home);

  const runNode = () => seconds(() => once(new Process(process.execPath, ["-e", "0"], { env }).child, "exit"));

  async function firstReply(options: string[]): Promise<number> {
    const start = performance.now();
    const bridge = new Process(programPath("tessaron-mcp"), ["--data-dir", app.dataDir, ...options], { env });
    bridge.child.stdin.end(INITIALIZE);
    await once(bridge.child.stdout, "data");
    const elapsed = (performance.now() - start) / 1000;
    await bridge.waitForOutput("protocolVersion");
    await bridge.waitForExit();
    return elapsed;
  }

  async function measure(mode: string, ...options: string[]) {
    const value = 1000 * (await median(RUNS, () => firstReply(options)));
    const peer = { name: "node -e 0", value: 1000 * (await median(RUNS, runNode)) };
    report({ name: `start to first reply, ${mode}`, unit: "ms", value, peer, target: { atMost: 1 } });
  }

  // The folder is the desktop program's while it runs, and the local modes serve from it.
  await app.stop();
  await measure("without the desktop program");
  await measure("standalone", "--standalone");
  await app.restart();
  await enableMcp(app);
  await measure("forwarded");
}) satisfies Benchmark;
