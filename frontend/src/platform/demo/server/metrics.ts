import { clamp } from "@/lib/numbers";
import type { DemoCommands } from "../../demo-seam";
import type { DiskUsage, ListeningPort, ProcessInfo, ServerMetricsSnapshot } from "../../records";
import { serverFullName } from "../identity";

const { sin, cos, round } = Math;
const rounded = (value: number, decimals: number) => Number(value.toFixed(decimals));

const disks: DiskUsage[] = [
  {
    filesystem: "/dev/nvme0n1p1",
    mountPoint: "/",
    totalKb: 157_286_400,
    usedKb: 60_817_408,
    availKb: 89_128_960,
    usePercent: 41,
  },
  {
    filesystem: "/dev/nvme1n1",
    mountPoint: "/var/lib/docker",
    totalKb: 524_288_000,
    usedKb: 224_395_264,
    availKb: 273_678_336,
    usePercent: 45.2,
  },
];

const listeningPorts: ListeningPort[] = [
  { protocol: "tcp", localAddr: "0.0.0.0", port: 22, process: "sshd", pid: 891 },
  { protocol: "tcp", localAddr: "0.0.0.0", port: 80, process: "nginx", pid: 1142 },
  { protocol: "tcp", localAddr: "0.0.0.0", port: 443, process: "nginx", pid: 1142 },
  { protocol: "tcp", localAddr: "127.0.0.1", port: 5432, process: "postgres", pid: 1688 },
  { protocol: "tcp", localAddr: "127.0.0.1", port: 6379, process: "redis", pid: 902 },
  { protocol: "tcp", localAddr: "0.0.0.0", port: 8080, process: "api-gateway", pid: 2410 },
];

function processesAt(t: number): ProcessInfo[] {
  const row = (pid: number, user: string, cpu: number, memPercent: number, command: string) => ({
    pid,
    user,
    cpuPercent: rounded(cpu, 1),
    memPercent,
    command,
  });
  return [
    row(2410, "ops", 16.2 + 3 * sin(t), 6.5, "/opt/tessaron/gateway"),
    row(1688, "postgres", 7.8 + 2 * cos(t), 8.9, "postgres: writer"),
    row(1142, "www-data", 4.1 + 1.4 * sin(1.3 * t), 1.8, "nginx: worker"),
    row(3104, "root", 2.6, 4.1, "prometheus"),
    row(902, "redis", 1.4, 2.3, "redis-server *:6379"),
    row(4120, "ops", 0.9, 1.2, "node worker.mjs"),
  ];
}

function cpuAt(t: number) {
  const cpuCores = Array.from({ length: 8 }, (_, core) => {
    const load = 18 + ((7 * core) % 19) + 12 * sin(t + 0.7 * core) + 6 * cos(0.5 * t + core);
    return rounded(clamp(load, 3, 94), 1);
  });
  return { cpuCores, cpuPercent: rounded(cpuCores.reduce((sum, load) => sum + load) / cpuCores.length, 1) };
}

function networkAt(t: number, tick: number) {
  const rxBps = round(1_250_000 + 620_000 * sin(0.8 * t) + 180_000 * Math.random());
  const txBps = round(680_000 + 310_000 * cos(0.7 * t) + 110_000 * Math.random());
  const rxTotal = 14_820_400_000 + tick * rxBps;
  const txTotal = 9_310_200_000 + tick * txBps;
  return {
    netRxBps: rxBps,
    netTxBps: txBps,
    netRxTotal: rxTotal,
    netTxTotal: txTotal,
    netInterfaces: [{ name: "eth0", rxBps, txBps, rxTotal, txTotal }],
    tcpEstablished: 48 + (tick % 9),
  };
}

function snapshotAt(tick: number, sessionId: string, killedPids: Set<number>): ServerMetricsSnapshot {
  const t = tick * 0.45;
  return {
    sessionId,
    timestampMs: Date.now(),
    rttMs: round(11 + 4 * Math.abs(sin(t))),
    hostname: serverFullName,
    osName: "Ubuntu 24.04.1 LTS",
    kernel: "6.8.0-45-generic",
    arch: "x86_64",
    uptimeSec: 1_668_120 + 2 * tick,
    cpuModel: "AMD EPYC 7763 64-Core Processor",
    ...cpuAt(t),
    loadAvg: [rounded(1.05 + 0.28 * sin(0.4 * t), 2), 0.96, 0.84],
    memTotalKb: 16_384_000,
    memUsedKb: 7_782_400 + round(120_000 * sin(0.3 * t)),
    memCachedKb: 4_850_000,
    swapTotalKb: 2_097_152,
    swapUsedKb: 131_072,
    ...networkAt(t, tick),
    disks,
    processes: processesAt(t).filter(({ pid }) => !killedPids.has(pid)),
    listeningPorts,
  };
}

/** The demo server's load: a few sine waves that advance with each poll. */
export function createMetrics() {
  let tick = 0;
  const killedPids = new Set<number>();
  const commands: DemoCommands = {
    poll_server_metrics: ({ sessionId }) => snapshotAt(++tick, sessionId, killedPids),
    kill_remote_process: ({ pid }) => void killedPids.add(pid),
  };
  return { commands, tick: () => tick };
}
