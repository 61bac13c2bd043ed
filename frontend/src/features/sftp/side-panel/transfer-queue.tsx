import { ChevronDown, ChevronUp, X } from "lucide-react";
import { memo } from "react";
import { formatBytes, formatSpeed } from "@/lib/format";
import { readablePath } from "@/lib/paths";
import type { TransferStatus, TransferTask } from "@/platform";
import { appStore, useStoreFields } from "@/store";
import { Badge, Button, IconButton, Note, ProgressBar, type Tone } from "@/ui";
import { isUnderWay, transferPercent } from "../transfer-display";

const { cancelTransfer, clearCompletedTransfers, setTransferDrawerOpen } = appStore.getState();

const looks: Record<TransferStatus, { tone: Tone; text: (task: TransferTask) => string }> = {
  running: { tone: "accent", text: (task) => `${transferPercent(task)}% · ${formatSpeed(task.speedBps)}` },
  queued: { tone: "accent", text: () => "排队中" },
  paused: { tone: "accent", text: () => "paused" },
  completed: { tone: "success", text: (task) => `完成 · ${formatBytes(task.totalBytes)}` },
  cancelled: { tone: "warning", text: () => "已取消" },
  failed: { tone: "danger", text: () => "failed" },
};

const QueueRow = memo(({ task }: { task: TransferTask }) => (
  <li title={task.error ?? task.remotePath} className="px-3 pb-1.5 text-2xs">
    <div className="flex h-5 items-center gap-1.5">
      <span className="text-accent">{task.direction === "upload" ? "↑" : "↓"}</span>
      <span className="grow truncate">{readablePath(task.fileName)}</span>
      <span className="shrink-0 text-muted tabular-nums">{looks[task.status].text(task)}</span>
      {isUnderWay(task) && (
        <IconButton size="xs" tone="danger" icon={X} label="取消传输" onClick={() => cancelTransfer(task.taskId)} />
      )}
    </div>
    <ProgressBar
      label={readablePath(task.fileName)}
      percent={transferPercent(task)}
      tone={looks[task.status].tone}
      className="h-1!"
    />
  </li>
));

export function TransferQueue() {
  const { transfers, transferDrawerOpen: open } = useStoreFields("transfers", "transferDrawerOpen");
  const Chevron = open ? ChevronDown : ChevronUp;
  return (
    <section aria-label="传输队列" className="relative shrink-0 border-t">
      <button
        type="button"
        aria-expanded={open}
        className="flex h-7.5 w-full items-center gap-1.5 px-3 font-medium hover:bg-hover"
        onClick={() => setTransferDrawerOpen(!open)}
      >
        传输队列
        <Badge>{transfers.length}</Badge>
        <Chevron size={13} className="ml-auto text-muted" />
      </button>
      {transfers.length > 0 && (
        <Button variant="link" className="absolute top-0 right-8 h-7.5" onClick={clearCompletedTransfers}>
          清理
        </Button>
      )}
      {open && transfers.length === 0 && <Note className="pb-2 text-center">暂无传输任务</Note>}
      {open && (
        <ul className="max-h-37.5 overflow-y-auto">
          {transfers.map((task) => (
            <QueueRow key={task.taskId} task={task} />
          ))}
        </ul>
      )}
    </section>
  );
}
