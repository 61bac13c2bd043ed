import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { programPath, run, startHeadless } from "../tests/support";
import { auditChain, auditLines } from "../tests/support/audit-chain";
import { auditLogPath, enableMcp, type McpEndpoint, postMcp, startWithAgent } from "../tests/support/mcp";
import { openControlMaster } from "./support/control-master";
import { type Benchmark, type Figure, MIB, seconds } from "./support/figure";

type Action = () => Promise<unknown>;

/** The median milliseconds of each action. They take turns, so that both meet the same load. */
async function sideBySide(runs: number, ...actions: Action[]): Promise<number[]> {
  const times = actions.map((): number[] => []);
  for (let round = 0; round < runs; round++) {
    for (const [index, action] of actions.entries()) times[index].push(1000 * (await seconds(action)));
  }
  return times.map((list) => list.sort((a, b) => a - b)[runs >> 1]);
}

const compared = (name: string, [value, peer]: number[], peerName: string, atMost: number): Figure => ({
  name,
  unit: "ms",
  value,
  peer: { name: peerName, value: peer },
  target: { atMost },
});

async function callOver(endpoint: McpEndpoint, name: string, args = {}): Promise<void> {
  const reply = await postMcp(endpoint, { id: 1, method: "tools/call", params: { name, arguments: args } });
  const text = await reply.text();
  if (!text.includes('"isError":false')) throw new Error(text.slice(0, 500));
}

async function withAuditLog(entries: number): Promise<Action> {
  const app = await startHeadless();
  writeFileSync(auditLogPath(app.dataDir), auditLines(auditChain(Array(entries).fill({}))));
  const endpoint = await enableMcp(app);
  return () => callOver(endpoint, "list_hosts");
}

/** Starts of secrets that never end: a redactor that looks ahead from each would take quadratic time. */
const HOSTILE = [
  "eyJ",
  "-----BEGIN PRIVATE KEY",
  "https://a",
  "mysql://",
  "password ",
  "sk-.",
  'secret="',
  "x_token='",
  "$6$",
];

export default (async (report) => {
  const { server, endpoint, connect } = await startWithAgent({ defaultPolicy: "allow" });
  const session_id = await connect();
  const exec = (command: string) => () => callOver(endpoint, "ssh_exec", { session_id, command });

  const options = await openControlMaster(server);
  const ssh = () => run("ssh", [...options, server.host, "true"]);
  report(compared("ssh_exec on an open session", await sideBySide(101, exec("true"), ssh), "ssh, control master", 1));

  const calls = await sideBySide(1001, await withAuditLog(100_000), await withAuditLog(0));
  report(compared("a call with 100,000 entries in the audit log", calls, "with none", 1.1));

  const file = join(server.home, "hostile");
  const worst: number[][] = [];
  for (const piece of HOSTILE) {
    writeFileSync(file, Buffer.alloc(10 * MIB, piece));
    const [large, small] = await sideBySide(3, exec(`cat ${file}`), exec(`head -c ${MIB} ${file}`));
    worst.push([large, 10 * small]);
  }
  worst.sort(([a, b], [c, d]) => c / d - a / b);
  report(compared("10 MiB of hostile output, redacted (worst text)", worst[0], "1 MiB of it, ten times", 1.5));

  const rated = (await run(programPath("rate-commands")))
    .trim()
    .split("\n")
    .map((line) => line.split(" ").map(Number));
  rated.sort(([a, b], [c, d]) => c / d - a / b);
  // Ten times the text costs a little more per byte, as it fits no cache; reading ahead from each byte would cost ten.
  report(compared("10 MiB of hostile command text, rated (worst text)", rated[0], "1 MiB of it, ten times", 2));
}) satisfies Benchmark;
