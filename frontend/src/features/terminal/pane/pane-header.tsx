import { Columns2, Maximize2, Minimize2, RefreshCw, Rows2, X } from "lucide-react";
import type { MouseEvent } from "react";
import { appStore, type PaneLeaf, type PaneStatus } from "@/store";
import { Badge, Button, Dot, IconButton, type Tone } from "@/ui";
import { focusPane } from "../pane-streams";
import { PaneTools } from "./pane-tools";
import type { PaneSearch } from "./use-pane-search";

const statusTones: Record<PaneStatus, Tone> = { connected: "success", connecting: "warning", disconnected: "danger" };

interface PaneHeaderProps {
  tabId: string;
  leaf: PaneLeaf;
  locked: boolean;
  isMaximized: boolean;
  broadcastMode: boolean;
  search: PaneSearch;
}

export function PaneHeader({ tabId, leaf, locked, isMaximized, broadcastMode, search }: PaneHeaderProps) {
  const { paneId, status } = leaf;
  const { reconnectPane, splitActivePane, toggleMaximizePane, closePane } = appStore.getState();

  function giveFocusToTerminal(event: MouseEvent) {
    if (event.target instanceof HTMLSelectElement) return;
    event.preventDefault();
    focusPane(paneId);
  }

  return (
    // biome-ignore lint/a11y/noStaticElementInteractions: only steers the focus
    <header
      data-status={status}
      onMouseDown={giveFocusToTerminal}
      className="@container flex h-7 shrink-0 items-center gap-1.5 border-b bg-surface pr-1 pl-2.5"
    >
      <Dot tone={statusTones[status]} className={status === "connecting" ? "animate-pulse" : undefined} />
      <span title={leaf.title} className="min-w-10 shrink-1000 truncate font-medium text-2xs text-secondary">
        {leaf.title}
      </span>
      {locked && <Badge tone="danger">LOCKED</Badge>}
      {broadcastMode && (
        <Badge tone="warning" className="@max-2xs:hidden">
          BROADCAST
        </Badge>
      )}
      {status === "disconnected" && (
        <Button variant="link" icon={RefreshCw} title="一键重新连接终端" onClick={() => reconnectPane(tabId, paneId)}>
          重连
        </Button>
      )}
      <PaneTools {...{ tabId, leaf, locked, search }} />
      <div className="flex shrink-0 items-center border-l pl-1">
        <IconButton size="xs" icon={Columns2} label="左右分屏" onClick={() => splitActivePane("horizontal", paneId)} />
        <IconButton size="xs" icon={Rows2} label="上下分屏" onClick={() => splitActivePane("vertical", paneId)} />
        <IconButton
          size="xs"
          icon={isMaximized ? Minimize2 : Maximize2}
          label={isMaximized ? "还原分屏" : "最大化当前窗格"}
          onClick={() => toggleMaximizePane(tabId, paneId)}
        />
        <IconButton size="xs" icon={X} tone="danger" label="关闭窗格" onClick={() => closePane(tabId, paneId)} />
      </div>
    </header>
  );
}
