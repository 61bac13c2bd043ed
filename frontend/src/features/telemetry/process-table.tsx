import { OctagonX } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { containsText } from "@/lib/search";
import { backend, type ProcessInfo } from "@/platform";
import { appStore, type SessionRecord } from "@/store";
import { attempt, Button, type Column, IconButton, Table } from "@/ui";
import { fixed } from "./readings";

const PROCESSES_SHOWN = 8;

function kill({ kind, sessionId }: SessionRecord, { pid, command }: ProcessInfo) {
  return attempt("终止进程失败", async () => {
    await backend.killProcess(kind, sessionId, pid);
    toast.success(`已发送 SIGTERM 至进程 ${pid} (${command})`);
    const snapshot = await backend.pollMetrics(kind, sessionId);
    const { sessions, pushTelemetry } = appStore.getState();
    if (sessionId in sessions) pushTelemetry(sessionId, snapshot);
  });
}

const facts: Column<ProcessInfo>[] = [
  { header: "PID", width: 66, mono: true, cell: ({ pid }) => pid },
  { header: "CPU%", width: 54, mono: true, align: "right", cell: ({ cpuPercent }) => fixed(cpuPercent, 1) },
  { header: "MEM%", width: 56, mono: true, align: "right", cell: ({ memPercent }) => fixed(memPercent, 1) },
  { header: "CMD", mono: true, cell: ({ command }) => <span title={command}>{command}</span> },
];

interface Props {
  session: SessionRecord;
  processes: ProcessInfo[];
  filter: string;
}

export function ProcessTable({ session, processes, filter }: Props) {
  const [askingPid, setAskingPid] = useState<number | null>(null);

  function confirm(process: ProcessInfo) {
    setAskingPid(null);
    void kill(session, process);
  }

  const actions = (process: ProcessInfo) => (
    <div className="flex justify-end gap-1">
      {process.pid === askingPid ? (
        <>
          <Button size="sm" tone="danger" onClick={() => confirm(process)}>
            确认
          </Button>
          <Button size="sm" onClick={() => setAskingPid(null)}>
            取消
          </Button>
        </>
      ) : (
        <IconButton
          icon={OctagonX}
          size="xs"
          tone="danger"
          label={`结束进程 ${process.pid}`}
          onClick={() => setAskingPid(process.pid)}
        />
      )}
    </div>
  );

  return (
    <Table
      label="进程"
      columns={[...facts, { header: "操作", width: askingPid === null ? 44 : 102, align: "right", cell: actions }]}
      rows={processes
        .filter(({ command, pid }) => containsText(filter, command, String(pid)))
        .slice(0, PROCESSES_SHOWN)}
      rowKey={({ pid }) => pid}
      rowHeight={26}
    />
  );
}
