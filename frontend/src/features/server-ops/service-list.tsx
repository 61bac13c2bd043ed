import { CircleStop, Play, RotateCw, ScrollText } from "lucide-react";
import { toast } from "sonner";
import { containsText } from "@/lib/search";
import { backend, type SystemdAction, type SystemdUnit } from "@/platform";
import type { SessionRecord } from "@/store";
import { attempt, Badge } from "@/ui";
import { Row, RowButton, Rows } from "./rows";
import { journalCommand } from "./terminal-commands";
import { typeCommand } from "./type-command";
import type { RemoteList } from "./use-remote-list";

const SERVICES_SHOWN = 40;

function ServiceRow({ service, act }: { service: SystemdUnit; act: (action: SystemdAction) => void }) {
  const { unit, activeState, description } = service;
  const [active, failed] = [activeState === "active", activeState === "failed"];
  return (
    <Row
      heading={
        <>
          <Badge tone={failed ? "danger" : active ? "success" : "neutral"}>
            {failed ? <b>{activeState}</b> : activeState}
          </Badge>
          <span title={unit} className="truncate font-semibold">
            {unit}
          </span>
        </>
      }
      detail={description}
    >
      <RowButton icon={RotateCw} label={`重启 ${unit}`} onClick={() => act("restart")} />
      {active ? (
        <RowButton icon={CircleStop} tone="danger" label={`停止 ${unit}`} onClick={() => act("stop")} />
      ) : (
        <RowButton icon={Play} tone="success" label={`启动 ${unit}`} onClick={() => act("start")} />
      )}
      <RowButton
        icon={ScrollText}
        label="在终端实时追踪 journalctl 日志"
        onClick={() => typeCommand(journalCommand(unit), `已在终端追踪 ${unit} 日志`)}
      />
    </Row>
  );
}

interface Props {
  session: SessionRecord;
  list: RemoteList<SystemdUnit>;
  filter: string;
  failedOnly: boolean;
}

export function ServiceList({ session, list, filter, failedOnly }: Props) {
  const act = (unit: string, action: SystemdAction) =>
    attempt("服务操作失败", async () => {
      await backend.systemdServiceAction(session.kind, session.sessionId, unit, action);
      toast.success(`服务 ${unit} 已执行 ${action}`);
      await list.reload();
    });
  const shown = list.rows
    ?.filter(({ activeState }) => !failedOnly || activeState === "failed")
    .filter(({ unit, description }) => containsText(filter, unit, description))
    .slice(0, SERVICES_SHOWN);
  return (
    <Rows list={list} whileLoading="正在读取 Systemd 服务列表...">
      {shown?.map((service) => (
        <ServiceRow key={service.unit} service={service} act={(action) => act(service.unit, action)} />
      ))}
    </Rows>
  );
}
