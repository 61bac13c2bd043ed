export interface NetInterfaceStat {
  name: string;
  rxBps: number;
  txBps: number;
  rxTotal: number;
  txTotal: number;
}

export interface DiskUsage {
  filesystem: string;
  mountPoint: string;
  totalKb: number;
  usedKb: number;
  availKb: number;
  usePercent: number;
}

export interface ProcessInfo {
  pid: number;
  user: string;
  cpuPercent: number;
  memPercent: number;
  command: string;
}

export interface ListeningPort {
  protocol: string;
  localAddr: string;
  port: number;
  process: string;
  pid: number | null;
}

export interface ServerMetricsSnapshot {
  sessionId: string;
  timestampMs: number;
  rttMs: number;
  hostname: string;
  osName: string;
  kernel: string;
  arch: string;
  uptimeSec: number;
  cpuPercent: number;
  cpuCores: number[];
  cpuModel: string;
  loadAvg: [number, number, number];
  memTotalKb: number;
  memUsedKb: number;
  memCachedKb: number;
  swapTotalKb: number;
  swapUsedKb: number;
  netRxBps: number;
  netTxBps: number;
  netRxTotal: number;
  netTxTotal: number;
  netInterfaces: NetInterfaceStat[];
  disks: DiskUsage[];
  processes: ProcessInfo[];
  tcpEstablished: number;
  listeningPorts: ListeningPort[];
}

export type DockerAction = "start" | "stop" | "restart" | "pause" | "unpause";

export interface DockerContainer {
  id: string;
  name: string;
  image: string;
  status: string;
  state: string;
  ports: string;
  cpuPercent: string;
  memUsage: string;
}

export type SystemdAction = "start" | "stop" | "restart" | "reload";

export interface SystemdUnit {
  unit: string;
  loadState: string;
  activeState: string;
  subState: string;
  description: string;
}

export interface CrontabJob {
  id: string;
  schedule: string;
  command: string;
  comment: string;
  enabled: boolean;
}

export interface BatchExecRequest {
  hostIds: string[];
  command: string;
  concurrency?: number;
  timeoutSec?: number;
}

export interface BatchHostResult {
  batchId: string;
  hostId: string;
  hostName: string;
  hostAddr: string;
  group: string;
  ok: boolean;
  exitCode: number | null;
  stdout: string;
  stderr: string;
  durationMs: number;
  reusedSession: boolean;
  error: string | null;
}

export interface BatchExecSummary {
  batchId: string;
  command: string;
  startedAtMs: number;
  finishedAtMs: number;
  total: number;
  succeeded: number;
  failed: number;
  results: BatchHostResult[];
}

export interface TcpProbeResult {
  hostId: string;
  reachable: boolean;
  rttMs: number | null;
  error: string | null;
}
