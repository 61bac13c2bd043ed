/** What the dashboard derives from a server's readings. */
import type { AppSettings, DiskUsage, ServerMetricsSnapshot } from "@/platform";

/** Oldest first. */
export type History = readonly ServerMetricsSnapshot[];

export function memoryPercent({ memUsedKb, memTotalKb }: ServerMetricsSnapshot): number {
  return memTotalKb > 0 ? Math.round((memUsedKb / memTotalKb) * 100) : 0;
}

export function rootDisk({ disks }: ServerMetricsSnapshot): DiskUsage | undefined {
  return disks.find(({ mountPoint }) => mountPoint === "/") ?? disks[0];
}

type Thresholds = Pick<AppSettings, "alertCpuThreshold" | "alertMemThreshold" | "alertDiskThreshold">;

export function alertsOf(snapshot: ServerMetricsSnapshot | undefined, thresholds: Thresholds) {
  const disk = snapshot && rootDisk(snapshot);
  return {
    cpu: snapshot !== undefined && snapshot.cpuPercent >= thresholds.alertCpuThreshold,
    memory: snapshot !== undefined && memoryPercent(snapshot) >= thresholds.alertMemThreshold,
    disk: disk !== undefined && disk.usePercent >= thresholds.alertDiskThreshold,
  };
}

/** A number that the server printed as "nan" or "inf" arrives as null. */
export const fixed = (value: number | null, decimals = 0) => (value ?? 0).toFixed(decimals);
