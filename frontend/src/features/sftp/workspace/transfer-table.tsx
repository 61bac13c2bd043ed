import { formatBytes, formatSpeed } from "@/lib/format";
import { readablePath } from "@/lib/paths";
import { isDesktopShell, type TransferStatus, type TransferTask } from "@/platform";
import { appStore } from "@/store";
import { Badge, Button, type Column, EmptyState, ProgressBar, Table, type Tone } from "@/ui";
import { transferPercent } from "../transfer-display";

type Retry = (task: TransferTask) => unknown;

const { cancelTransfer, pauseTransfer, resumeTransfer } = appStore.getState();

const tones: Record<TransferStatus, Tone> = {
  queued: "accent",
  running: "accent",
  paused: "warning",
  completed: "success",
  failed: "danger",
  cancelled: "danger",
};

const endings: Partial<Record<TransferStatus, string>> = { completed: "完成", cancelled: "已取消", failed: "失败" };

function route({ direction, localPath, remotePath, status, error }: TransferTask) {
  if (status === "failed" && error) return <span className="text-danger">失败: {error}</span>;
  const text = direction === "upload" ? `${localPath} → ${remotePath}` : `${remotePath} → ${localPath}`;
  return <span className="text-muted">{text}</span>;
}

function progress(task: TransferTask) {
  const percent = transferPercent(task);
  return (
    <div className="flex items-center gap-1.5">
      <ProgressBar label={readablePath(task.fileName)} percent={percent} tone={tones[task.status]} className="grow" />
      <span className="w-7.5 text-right">{percent}%</span>
    </div>
  );
}

function Actions({ task, onRetry }: { task: TransferTask; onRetry: Retry }) {
  const { taskId, status, error } = task;
  const link = (text: string, action: () => unknown, title?: string) => (
    <Button variant="link" title={title} onClick={action}>
      {text}
    </Button>
  );
  return (
    <div className="flex items-center justify-end gap-2 text-2xs text-muted">
      {isDesktopShell() && status === "running" && link("暂停", () => pauseTransfer(taskId))}
      {isDesktopShell() && status === "paused" && link("恢复", () => resumeTransfer(taskId))}
      {status === "failed" && link("重试", () => onRetry(task), error ? `重试 (${error})` : "重试传输")}
      {endings[status] ?? link("取消", () => cancelTransfer(taskId))}
    </div>
  );
}

const columns: Column<TransferTask>[] = [
  {
    header: "方向",
    width: 56,
    cell: ({ direction }) =>
      direction === "upload" ? <Badge tone="accent">上传</Badge> : <Badge tone="violet">下载</Badge>,
  },
  { header: "文件名", cell: (task) => readablePath(task.fileName) },
  { header: "路径", mono: true, cell: route },
  { header: "进度", width: 130, mono: true, cell: progress },
  {
    header: "速度",
    width: 88,
    align: "right",
    mono: true,
    cell: (task) => task.status === "running" && formatSpeed(task.speedBps),
  },
  { header: "大小", width: 76, align: "right", mono: true, cell: (task) => formatBytes(task.totalBytes) },
];

export function TransferTable({ tasks, onRetry }: { tasks: TransferTask[]; onRetry: Retry }) {
  return (
    <Table
      label="传输队列"
      columns={[
        ...columns,
        { header: "操作", width: 76, align: "right", cell: (task) => <Actions task={task} onRetry={onRetry} /> },
      ]}
      rows={tasks}
      rowKey={(task) => task.taskId}
      rowHeight={26}
      rowProps={(task) => ({ title: task.error ?? undefined })}
      empty={<EmptyState title="拖拽文件到两侧面板或双击条目即可立即开始传输" className="py-4!" />}
      className="grow"
    />
  );
}
