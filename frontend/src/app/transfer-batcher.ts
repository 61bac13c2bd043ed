import type { TransferTask } from "@/platform";

const batchIntervalMs = 200;

/** Passes on progress a few times a second, and every change of status at once. */
export function createTransferBatcher(deliver: (tasks: TransferTask[]) => void) {
  const latest = new Map<string, TransferTask>();
  let timer: ReturnType<typeof setTimeout> | undefined;

  function drop() {
    clearTimeout(timer);
    timer = undefined;
    latest.clear();
  }

  function flush() {
    const tasks = [...latest.values()];
    drop();
    deliver(tasks);
  }

  function push(task: TransferTask) {
    latest.set(task.taskId, task);
    if (task.status === "running") timer ??= setTimeout(flush, batchIntervalMs);
    else flush();
  }

  return { push, drop };
}
