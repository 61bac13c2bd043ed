import { ArrowRight, CircleStop, Copy } from "lucide-react";
import { formatBytes } from "@/lib/format";
import type { TunnelInfo, TunnelStatus } from "@/platform";
import { appStore, useAppStore } from "@/store";
import { Badge, copyWithToast, cx, Dot, IconButton, type Tone } from "@/ui";
import { kinds } from "./kinds";

const statusTones: Record<TunnelStatus, Tone> = { active: "success", error: "danger", stopped: "neutral" };

function localAddress({ kind, localHost, localPort }: TunnelInfo): string {
  return `${kind === "dynamic" ? "socks5h://" : ""}${localHost}:${localPort}`;
}

function statusText({ status, activeConnections }: TunnelInfo): string {
  if (status === "active") return `活跃连接: ${activeConnections}`;
  return status === "error" ? "状态: 异常" : "已停止";
}

function Route({ tunnel }: { tunnel: TunnelInfo }) {
  const local = localAddress(tunnel);
  if (tunnel.kind === "dynamic") return <span>{local} (动态代理)</span>;
  const remote = `${tunnel.remoteHost}:${tunnel.remotePort}`;
  const [from, to] = tunnel.kind === "remote" ? [remote, local] : [local, remote];
  return (
    <>
      <span>{from}</span>
      <ArrowRight size={11} className="shrink-0 text-muted" />
      <span>{to}</span>
    </>
  );
}

export function TunnelCard({ tunnel }: { tunnel: TunnelInfo }) {
  const { id, name, kind, status, sessionId } = tunnel;
  const sessionLabel = useAppStore((state) => state.sessions[sessionId]?.label ?? sessionId);
  const address = localAddress(tunnel);
  return (
    <li
      aria-label={name}
      className={cx(
        "flex flex-col gap-1.5 rounded-lg border bg-elevated p-2.5 text-2xs",
        status === "stopped" && "opacity-60",
      )}
    >
      <div className="flex items-start">
        <div className="min-w-0 grow">
          <div className="flex items-center gap-1.5">
            <Dot tone={statusTones[status]} />
            <Badge tone={kinds[kind].tone}>{kinds[kind].flag}</Badge>
            <span title={name} className="truncate font-medium text-xs">
              {name}
            </span>
          </div>
          <p className="mt-0.5 truncate text-muted">{sessionLabel}</p>
        </div>
        <IconButton
          size="sm"
          icon={Copy}
          label="复制转发地址"
          onClick={() => copyWithToast(address, `已复制 ${address}`)}
        />
        {status === "active" && (
          <IconButton
            size="sm"
            tone="danger"
            icon={CircleStop}
            label="停止隧道"
            onClick={() => appStore.getState().stopTunnel(id)}
          />
        )}
      </div>
      <div className="wrap-anywhere flex select-text flex-wrap items-center gap-x-1 font-mono-code text-secondary">
        <Route tunnel={tunnel} />
      </div>
      <div className="flex flex-wrap justify-between gap-x-2 text-muted tabular-nums">
        <span>{statusText(tunnel)}</span>
        <span>{`↑${formatBytes(tunnel.bytesTx, 0)} · ↓${formatBytes(tunnel.bytesRx, 0)}`}</span>
      </div>
      {tunnel.error && <p className="wrap-anywhere select-text text-danger">{tunnel.error}</p>}
    </li>
  );
}
