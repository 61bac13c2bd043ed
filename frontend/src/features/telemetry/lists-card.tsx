import { Plus, RefreshCw } from "lucide-react";
import type { DiskUsage, ServerMetricsSnapshot } from "@/platform";
import type { SessionRecord } from "@/store";
import { Badge, Button, cx, IconButton, Segmented, TextField } from "@/ui";
import { ContainerList } from "../server-ops/container-list";
import { CronList } from "../server-ops/cron-list";
import { ServiceList } from "../server-ops/service-list";
import { PortTable } from "./port-table";
import { ProcessTable } from "./process-table";
import { fixed } from "./readings";
import type { Lists, ListTab } from "./use-lists";

const DISKS_SHOWN = 3;

function DiskChip({ disk: { mountPoint, usePercent } }: { disk: DiskUsage }) {
  const tone = usePercent > 85 ? "danger" : usePercent > 70 ? "warning" : "success";
  return (
    <Badge tone={tone} title={mountPoint} className="max-w-[32%]">
      <span className="truncate">{mountPoint}</span>
      {fixed(usePercent)}%
    </Badge>
  );
}

function Toolbar({ lists, portCount }: { lists: Lists; portCount: number }) {
  const { tab, failedOnly, crontab } = lists;
  const remote = { processes: null, ports: null, docker: lists.containers, services: lists.services, cron: crontab }[
    tab
  ];
  return (
    <div className="flex flex-wrap items-center gap-1">
      <Segmented<ListTab>
        compact
        label="列表"
        value={tab}
        onChange={lists.setTab}
        className="*:px-1.5!"
        options={[
          { value: "processes", label: "进程" },
          { value: "ports", label: `端口(${portCount})` },
          { value: "docker", label: "Docker" },
          { value: "services", label: "服务" },
          { value: "cron", label: "定时" },
        ]}
      />
      <div className="flex grow items-center justify-end gap-1">
        {remote && (
          <IconButton
            icon={RefreshCw}
            size="sm"
            label="刷新列表"
            iconClassName={cx(remote.loading && "animate-spin")}
            onClick={remote.reload}
          />
        )}
        {tab === "services" && (
          <Button size="sm" tone="danger" pressed={failedOnly} onClick={() => lists.setFailedOnly(!failedOnly)}>
            仅异常
          </Button>
        )}
        {tab === "cron" && (
          <Button size="sm" icon={Plus} pressed={crontab.adding} onClick={crontab.toggleAdding}>
            新增
          </Button>
        )}
        <TextField
          compact
          hideLabel
          label="筛选"
          placeholder="筛选..."
          value={lists.filter}
          onChange={lists.setFilter}
          className="w-16 max-w-44 grow"
        />
      </div>
    </div>
  );
}

interface Props {
  session: SessionRecord;
  latest: ServerMetricsSnapshot;
  lists: Lists;
}

export function ListsCard({ session, latest, lists }: Props) {
  const { tab, filter } = lists;
  return (
    <section className="flex h-63.5 min-w-0 flex-col gap-1.5 rounded-lg border bg-elevated/50 p-2">
      <Toolbar lists={lists} portCount={latest.listeningPorts.length} />
      <div className="flex gap-1">
        {latest.disks.slice(0, DISKS_SHOWN).map((disk) => (
          <DiskChip key={latest.disks.indexOf(disk)} disk={disk} />
        ))}
      </div>
      {tab === "processes" && (
        // The key withdraws a pending question when its pid may no longer mean the same process.
        <ProcessTable
          key={session.sessionId + session.status}
          session={session}
          processes={latest.processes}
          filter={filter}
        />
      )}
      {tab === "ports" && <PortTable ports={latest.listeningPorts} filter={filter} />}
      {tab === "docker" && <ContainerList session={session} list={lists.containers} filter={filter} />}
      {tab === "services" && (
        <ServiceList session={session} list={lists.services} filter={filter} failedOnly={lists.failedOnly} />
      )}
      {tab === "cron" && <CronList crontab={lists.crontab} filter={filter} />}
    </section>
  );
}
