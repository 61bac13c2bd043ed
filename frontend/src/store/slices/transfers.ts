import { backend, type TransferTask } from "@/platform";
import { reportAs } from "@/ui/feedback";
import type { AppState, Slice } from "../state";

const maxTransfers = 60;
const unfinishedStatuses = ["running", "queued", "paused"];

export interface TransfersSlice {
  /** Newest first. */
  transfers: TransferTask[];
  transferDrawerOpen: boolean;
  pushTransferEvents(tasks: TransferTask[]): void;
  /** The three controls change nothing themselves: the next progress event carries the new status. */
  cancelTransfer(taskId: string): Promise<unknown>;
  pauseTransfer(taskId: string): Promise<unknown>;
  resumeTransfer(taskId: string): Promise<unknown>;
  clearCompletedTransfers(): void;
  setTransferDrawerOpen(open: boolean): void;
}

type TransferState = Pick<AppState, "transfers" | "transferDrawerOpen" | "sftpRefreshTick">;

/** A task that ends unfinished is reported with nothing transferred; it shows how far it got. */
function withProgressKept(task: TransferTask, earlier: TransferTask | undefined): TransferTask {
  const endedShort = task.status === "cancelled" || task.status === "failed";
  if (!endedShort || !earlier || task.bytesTransferred > 0) return task;
  return { ...task, bytesTransferred: Math.min(earlier.bytesTransferred, task.totalBytes || earlier.bytesTransferred) };
}

function applyEvent({ transfers, transferDrawerOpen, sftpRefreshTick }: TransferState, reported: TransferTask) {
  const earlier = transfers.find(({ taskId }) => taskId === reported.taskId);
  const task = withProgressKept(reported, earlier);
  const started = task.status === "running" && earlier?.status !== "running";
  const uploaded = task.status === "completed" && task.direction === "upload";
  return {
    transfers: earlier
      ? transfers.map((entry) => (entry === earlier ? task : entry))
      : [task, ...transfers].slice(0, maxTransfers),
    transferDrawerOpen: transferDrawerOpen || started,
    sftpRefreshTick: sftpRefreshTick + (uploaded ? 1 : 0),
  };
}

export const transfersSlice: Slice<TransfersSlice> = (set) => ({
  transfers: [],
  transferDrawerOpen: false,

  pushTransferEvents: (tasks) => set((state) => tasks.reduce<TransferState>(applyEvent, state)),

  cancelTransfer: (taskId) => backend.sftpCancelTransfer(taskId).catch(reportAs("取消传输失败")),
  pauseTransfer: (taskId) => backend.sftpPauseTransfer(taskId).catch(reportAs("暂停传输失败")),
  resumeTransfer: (taskId) => backend.sftpResumeTransfer(taskId).catch(reportAs("恢复传输失败")),

  clearCompletedTransfers: () =>
    set(({ transfers }) => ({ transfers: transfers.filter(({ status }) => unfinishedStatuses.includes(status)) })),
  setTransferDrawerOpen: (transferDrawerOpen) => set({ transferDrawerOpen }),
});
