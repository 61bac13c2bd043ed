import { type Json, run, startHeadless, startSshd } from "../tests/support";
import { type Benchmark, median, seconds } from "./support/figure";

const HOSTS = 100;
const CONCURRENCY = 20;
const COMMAND = "hostname";

const benchmark: Benchmark = async (report) => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  // Trusts the server's key. The batch has hosts of its own, so it connects to each.
  await app.connect(server);
  const hostIds: string[] = [];
  while (hostIds.length < HOSTS) hostIds.push((await app.saveHost(server)).id);

  async function batch() {
    const summary = await app.invoke("batch_exec", { req: { hostIds, command: COMMAND, concurrency: CONCURRENCY } });
    const failed = summary.results.find(({ ok }: Json) => !ok);
    if (failed) throw new Error(`a host of the batch failed: ${failed.error}`);
  }
  // OpenSSH's client would choose a key exchange that costs far more than ours.
  const ssh = ["ssh", "-n", ...server.clientOptions(), "-oKexAlgorithms=curve25519-sha256", "{}", COMMAND];
  const xargs = () => run("xargs", [`-P${CONCURRENCY}`, "-I{}", ...ssh], { input: `${server.host}\n`.repeat(HOSTS) });

  report({
    name: `one command on ${HOSTS} hosts, ${CONCURRENCY} at once`,
    unit: "s",
    value: await median(3, () => seconds(batch)),
    peer: { name: "xargs ssh", value: await median(3, () => seconds(xargs)) },
    target: { atMost: 1 },
  });
};

export default benchmark;
