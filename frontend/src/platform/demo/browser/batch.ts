import type { DemoCommands } from "../../demo-seam";
import type { BatchHostResult, TcpProbeResult } from "../../records";
import { selectedHosts } from "./records";
import { storedHosts } from "./storage";

/** Batch runs and reachability probes, made up from each host's place in the list. */
export const batchCommands: DemoCommands = {
  batch_exec({ req: { hostIds, command } }) {
    const startedAtMs = Date.now();
    const batchId = `demo-batch-${startedAtMs}`;
    const hosts = storedHosts.read();
    const results = hostIds.map((hostId, index): BatchHostResult => {
      const host = hosts.find(({ id }) => id === hostId);
      const hostName = host?.name ?? hostId;
      return {
        batchId,
        hostId,
        hostName,
        hostAddr: host ? `${host.host}:${host.port}` : "127.0.0.1:22",
        group: host?.group ?? "Demo",
        ok: true,
        exitCode: 0,
        stdout: `[demo ${hostName}] $ ${command}\nload average: 0.${12 + index}, 0.18, 0.15 | disk /: ${38 + 7 * index}% used\n`,
        stderr: "",
        durationMs: 45 + 18 * index,
        reusedSession: index === 0,
        error: null,
      };
    });
    const total = results.length;
    return { batchId, command, startedAtMs, finishedAtMs: Date.now(), total, succeeded: total, failed: 0, results };
  },

  probe_hosts_tcp: ({ hostIds }) =>
    selectedHosts(hostIds).map(
      ({ id: hostId }, index): TcpProbeResult =>
        index % 5 === 4
          ? { hostId, reachable: false, rttMs: null, error: "timeout (demo)" }
          : { hostId, reachable: true, rttMs: 12 + 9 * index, error: null },
    ),
};
