import { ChevronDown, ChevronUp } from "lucide-react";
import { useRef, useState } from "react";
import { twoDigits } from "@/lib/format";
import { clamp } from "@/lib/numbers";
import type { TransferTask } from "@/platform";
import { appStore, type SftpLogEntry, useStoreFields } from "@/store";
import { Badge, Button, type Choice, type Column, EmptyState, Gutter, IconButton, Table, Tabs } from "@/ui";
import { isUnderWay } from "../transfer-display";
import { TransferTable } from "./transfer-table";

type Tab = "all" | "completed" | "failed" | "logs";

const heights = { usual: 190, least: 110, most: 420, collapsed: 30 };

const { clearSftpLogs, clearCompletedTransfers } = appStore.getState();

function clockTime({ timestampMs }: SftpLogEntry): string {
  const time = new Date(timestampMs);
  return [time.getHours(), time.getMinutes(), time.getSeconds()].map(twoDigits).join(":");
}

const logColumns: Column<SftpLogEntry>[] = [
  { header: "时间", width: 76, mono: true, cell: clockTime },
  { header: "操作", width: 88, mono: true, cell: (entry) => entry.operation },
  { header: "详情", mono: true, cell: ({ detail }) => <span title={detail}>{detail}</span> },
  { header: "结果", width: 56, cell: ({ ok }) => <Badge tone={ok ? "success" : "danger"}>{ok ? "OK" : "ERR"}</Badge> },
];

/** The queue and the operation log, under both panes. */
export function TransferPanel({ onRetry }: { onRetry: (task: TransferTask) => unknown }) {
  const { transfers, sftpLogs } = useStoreFields("transfers", "sftpLogs");
  const [tab, setTab] = useState<Tab>("all");
  const [height, setHeight] = useState(heights.usual);
  const [collapsed, setCollapsed] = useState(false);
  const panel = useRef<HTMLElement>(null);

  const tasks = {
    all: transfers,
    completed: transfers.filter(({ status }) => status === "completed"),
    failed: transfers.filter(({ status }) => status === "failed" || status === "cancelled"),
  };
  const underWay = transfers.filter(isUnderWay).length;
  const tabs: Choice<Tab>[] = [
    {
      value: "all",
      label: `传输队列 (${transfers.length})`,
      mark: underWay > 0 && <Badge tone="accent">{underWay}</Badge>,
    },
    { value: "completed", label: `已完成 (${tasks.completed.length})` },
    { value: "failed", label: `失败/取消 (${tasks.failed.length})` },
    { value: "logs", label: `操作日志 (${sftpLogs.length})` },
  ];

  function choose(chosen: Tab) {
    setTab(chosen);
    setCollapsed(false);
  }

  function resize({ clientY }: { clientY: number }) {
    setHeight(clamp((panel.current?.getBoundingClientRect().bottom ?? 0) - clientY, heights.least, heights.most));
    setCollapsed(false);
  }

  return (
    <>
      <Gutter direction="vertical" onDrag={resize} />
      <section
        ref={panel}
        aria-label="传输与日志"
        style={{ height: collapsed ? heights.collapsed : height }}
        className="flex min-h-7.5 flex-col overflow-hidden bg-surface"
      >
        <header className="flex h-7.5 shrink-0 items-center gap-1 border-b pr-1.5">
          <Tabs
            label="传输与日志"
            value={tab}
            options={tabs}
            onChange={choose}
            className="shrink! grow border-b-0 px-1! *:h-7.25!"
          />
          <Button size="sm" variant="ghost" onClick={tab === "logs" ? clearSftpLogs : clearCompletedTransfers}>
            {tab === "logs" ? "清空日志" : "清理已完成"}
          </Button>
          <IconButton
            size="sm"
            icon={collapsed ? ChevronUp : ChevronDown}
            label={collapsed ? "展开队列面板" : "收起队列面板"}
            onClick={() => setCollapsed(!collapsed)}
          />
        </header>
        {!collapsed && tab !== "logs" && <TransferTable tasks={tasks[tab]} onRetry={onRetry} />}
        {!collapsed && tab === "logs" && (
          <Table
            label="操作日志"
            columns={logColumns}
            rows={sftpLogs}
            rowKey={(entry) => entry.id}
            rowHeight={24}
            empty={<EmptyState title="暂无 SFTP/本地文件操作日志" className="py-4!" />}
            className="grow"
          />
        )}
      </section>
    </>
  );
}
