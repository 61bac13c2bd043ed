import { useState } from "react";
import { toast } from "sonner";
import { toggled } from "@/lib/lists";
import { type BatchExecRequest, type BatchHostResult, backend } from "@/platform";
import { toastError, useSubscription } from "@/ui";

const CARDS_OPENED = 3;

/** The last batch that this dialog started, and its rows as they arrive. */
export function useBatchRun() {
  const [request, setRequest] = useState<BatchExecRequest | null>(null);
  const [running, setRunning] = useState(false);
  const [rows, setRows] = useState<BatchHostResult[]>([]);
  const [opened, setOpened] = useState<ReadonlySet<string>>(new Set());

  // A batch whose dialog was closed goes on reporting.
  useSubscription(backend.subscribeBatchProgress, (row) => {
    if (!running || !request?.hostIds.includes(row.hostId)) return;
    const isSameHost = ({ hostId }: BatchHostResult) => hostId === row.hostId;
    setRows((all) => (all.some(isSameHost) ? all.map((old) => (isSameHost(old) ? row : old)) : [...all, row]));
  });

  async function start(next: BatchExecRequest) {
    setRequest(next);
    setRunning(true);
    setRows([]);
    setOpened(new Set());
    try {
      const { results, succeeded, total } = await backend.batchExec(next);
      setRows(results);
      setOpened(new Set(results.filter(({ ok }, index) => !ok || index < CARDS_OPENED).map(({ hostId }) => hostId)));
      toast.success(`批量巡检完成：成功 ${succeeded}/${total} 台`);
    } catch (error) {
      toastError("批量执行失败", error);
    }
    setRunning(false);
  }

  return {
    /** As it was run, whatever has been typed or ticked since. */
    command: request?.command ?? "",
    hostCount: request?.hostIds.length ?? 0,
    running,
    rows,
    opened,
    toggleCard: (hostId: string) => setOpened(toggled(opened, hostId)),
    start,
  };
}

export type BatchRun = ReturnType<typeof useBatchRun>;
