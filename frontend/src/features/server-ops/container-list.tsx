import { CircleStop, Play, RotateCw, ScrollText, SquareTerminal } from "lucide-react";
import { toast } from "sonner";
import { containsText } from "@/lib/search";
import { backend, type DockerAction, type DockerContainer } from "@/platform";
import type { SessionRecord } from "@/store";
import { attempt, Dot } from "@/ui";
import { Row, RowButton, Rows } from "./rows";
import { containerLogsCommand, containerShellCommand } from "./terminal-commands";
import { typeCommand } from "./type-command";
import type { RemoteList } from "./use-remote-list";

function ContainerRow({ container, act }: { container: DockerContainer; act: (action: DockerAction) => void }) {
  const { name, image, status, state, cpuPercent, memUsage } = container;
  const running = state === "running";
  return (
    <Row
      heading={
        <>
          <Dot tone={running ? "success" : "neutral"} />
          <span title={name} className="truncate font-semibold">
            {name}
          </span>
          <span title={image} className="shrink-20 truncate text-muted">
            {image}
          </span>
        </>
      }
      detail={running ? `${status} · CPU ${cpuPercent} · ${memUsage}` : status}
    >
      {running ? (
        <RowButton icon={CircleStop} tone="danger" label="停止容器" onClick={() => act("stop")} />
      ) : (
        <RowButton icon={Play} tone="success" label="启动容器" onClick={() => act("start")} />
      )}
      <RowButton icon={RotateCw} label="重启容器" onClick={() => act("restart")} />
      <RowButton
        icon={ScrollText}
        label="在终端实时追踪日志"
        onClick={() => typeCommand(containerLogsCommand(name), `已在终端追踪容器 ${name} 日志`)}
      />
      {running && (
        <RowButton
          icon={SquareTerminal}
          label="进入容器交互终端 (docker exec -it)"
          onClick={() => typeCommand(containerShellCommand(name), `正在进入容器 ${name} 终端`)}
        />
      )}
    </Row>
  );
}

interface Props {
  session: SessionRecord;
  list: RemoteList<DockerContainer>;
  filter: string;
}

export function ContainerList({ session, list, filter }: Props) {
  const act = ({ id, name }: DockerContainer, action: DockerAction) =>
    attempt("Docker 操作失败", async () => {
      await backend.dockerContainerAction(session.kind, session.sessionId, id, action);
      toast.success(`容器 ${name} 已执行 ${action}`);
      await list.reload();
    });
  const shown = list.rows?.filter(({ name, image }) => containsText(filter, name, image));
  return (
    <Rows list={list} whileLoading="正在获取 Docker 容器列表..." whenEmpty="暂无 Docker 容器">
      {shown?.map((container) => (
        <ContainerRow key={container.id} container={container} act={(action) => act(container, action)} />
      ))}
    </Rows>
  );
}
