import { Copy, KeyRound, Lock, Pencil, Play, Trash2 } from "lucide-react";
import { memo } from "react";
import type { HostView, TcpProbeResult } from "@/platform";
import { useAppStore } from "@/store";
import { Badge, Checkbox, cx, Dot, IconButton, openContextMenu, singleClick, VisibleText } from "@/ui";
import { cloneHost, connectHost, deleteHost, editHost, hostAddress, hostMenu, hostMenuFrame } from "./host-actions";
import { isSshHost } from "./host-filter";

const CONNECTED_COLOR = "#10B981";
const SLOW_RTT_MS = 150;

function ProbeBadge({ probe: { reachable, rttMs, error } }: { probe: TcpProbeResult }) {
  const tone = !reachable ? "danger" : (rttMs ?? 0) > SLOW_RTT_MS ? "warning" : "success";
  return (
    <Badge tone={tone} title={error || `TCP RTT ${rttMs ?? 0}ms`}>
      {reachable ? `${rttMs ?? 1}ms` : "离线"}
    </Badge>
  );
}

function ProtocolMark({ host }: { host: HostView }) {
  if (!isSshHost(host))
    return <Badge tone={host.protocol === "telnet" ? "warning" : "violet"}>{host.protocol.toUpperCase()}</Badge>;
  const Icon = host.authType === "private_key" ? KeyRound : Lock;
  return <Icon size={11} className="shrink-0 text-muted" />;
}

interface HostRowProps {
  host: HostView;
  /** Undefined outside multi-select mode. */
  selected: boolean | undefined;
  onToggle: (hostId: string) => void;
}

export const HostRow = memo(function HostRow({ host, selected, onToggle }: HostRowProps) {
  const probe = useAppStore((state) => state.hostProbes[host.id]);
  const connected = useAppStore((state) =>
    Object.values(state.sessions).some(({ hostId, status }) => hostId === host.id && status === "connected"),
  );
  const selecting = selected !== undefined;
  const onControl = (target: EventTarget) => (target as Element).closest("button, label") !== null;
  return (
    // biome-ignore lint/a11y/useKeyWithClickEvents: the row's check box and buttons serve the keyboard
    <fieldset
      aria-label={host.name}
      onClick={({ target }) => selecting && !onControl(target) && onToggle(host.id)}
      onDoubleClick={({ target }) => !selecting && !onControl(target) && connectHost(host)}
      onContextMenu={(event) => openContextMenu(event, hostMenu(host), hostMenuFrame)}
      className={cx(
        "group relative flex h-full min-w-0 items-center gap-2 rounded-md px-2",
        selected ? "bg-accent-soft" : "hover:bg-hover/70",
      )}
    >
      {selecting && (
        <Checkbox hideLabel label={`选择 ${host.name}`} checked={selected} onChange={() => onToggle(host.id)} />
      )}
      <Dot color={connected ? CONNECTED_COLOR : host.colorTag} className={cx(connected && "ring-3 ring-success/25")} />
      <div className="min-w-0 grow">
        <div className="flex h-4.5 items-center gap-1.5">
          <span className="grow truncate font-medium">
            <VisibleText text={host.name} />
          </span>
          {probe && <ProbeBadge probe={probe} />}
          <ProtocolMark host={host} />
        </div>
        <div className="truncate font-mono-code text-[10px] text-secondary">{hostAddress(host)}</div>
      </div>
      {/* Narrow and clear, not hidden, so that Tab still reaches the buttons. */}
      <div className="-ml-2 flex w-0 shrink-0 overflow-hidden opacity-0 focus-within:ml-0 focus-within:w-auto focus-within:opacity-100 group-hover:ml-0 group-hover:w-auto group-hover:opacity-100 pointer-coarse:ml-0 pointer-coarse:w-auto pointer-coarse:opacity-100">
        <IconButton icon={Play} size="sm" tone="success" label="连接" onClick={singleClick(() => connectHost(host))} />
        <IconButton icon={Copy} size="sm" label="克隆主机" onClick={singleClick(() => cloneHost(host))} />
        <IconButton icon={Pencil} size="sm" label="编辑" onClick={() => editHost(host)} />
        <IconButton icon={Trash2} size="sm" tone="danger" label="删除" onClick={() => deleteHost(host)} />
      </div>
    </fieldset>
  );
});
