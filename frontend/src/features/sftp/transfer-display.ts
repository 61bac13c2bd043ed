import type { TransferTask } from "@/platform";

export function transferPercent({ bytesTransferred, totalBytes, status }: TransferTask): number {
  if (totalBytes > 0) return Math.min(100, Math.round((100 * bytesTransferred) / totalBytes));
  return status === "completed" ? 100 : 0;
}

export const isUnderWay = ({ status }: TransferTask) => status === "running" || status === "queued";
