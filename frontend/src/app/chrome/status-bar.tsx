import { Cloud, Cpu, ShieldCheck, Smartphone, Wifi } from "lucide-react";
import type { ReactNode } from "react";
import { getHarmonyPlatformInfo, isHarmonyBridge } from "@/platform";
import {
  type AppState,
  appStore,
  selectActiveSession,
  selectActiveTab,
  terminalLeaves,
  useAppStore,
  useTexts,
} from "@/store";
import { Badge, cx } from "@/ui";
import { StatusToggle } from "./status-toggle";

const harmonyDevices: Record<string, string | undefined> = {
  tablet: "HarmonyOS Tablet",
  phone: "HarmonyOS Phone",
  default: "HarmonyOS Phone",
};

function selectStatus(state: AppState, standaloneSessionId: string | undefined) {
  const standalone = standaloneSessionId !== undefined;
  const session = standalone ? state.sessions[standaloneSessionId] : selectActiveSession(state);
  const tab = standalone ? undefined : selectActiveTab(state);
  const { mcp, cloudSync } = state.settings;
  return {
    session,
    // The last figures of a lost session are no longer true.
    rttMs: session?.status === "connected" ? state.latestTelemetry[session.sessionId]?.rttMs : undefined,
    panes: tab ? terminalLeaves(tab).length : 0,
    transfers: state.transfers.filter(({ status }) => status === "running").length,
    cloudSyncOn: cloudSync.enabled,
    mcpOn: mcp.enabled,
    mcpPort: state.mcpStatus?.port ?? mcp.port,
  };
}

interface StatusBarProps {
  /** Given in the detached SFTP window only. */
  standaloneSessionId?: string;
  /** The window's own switches. */
  children?: ReactNode;
}

export function StatusBar({ standaloneSessionId, children }: StatusBarProps) {
  const { t } = useTexts();
  const { session, ...status } = useAppStore((state) => selectStatus(state, standaloneSessionId));
  const { openSettingsTab } = appStore.getState();
  return (
    <footer className="flex h-6 shrink-0 items-center gap-3 whitespace-nowrap border-t bg-surface px-3 text-2xs text-secondary tabular-nums">
      <span className="flex min-w-0 items-center gap-1.5">
        <span
          className={cx("size-1.5 shrink-0 rounded-full", session?.status === "connected" ? "bg-success" : "bg-muted")}
        />
        <span className={cx("truncate", session && "font-mono-code")}>{session?.hostLabel ?? t("status.idle")}</span>
      </span>
      {status.panes > 0 && <span className="text-muted">{`${status.panes} ${t("status.panes")}`}</span>}
      {status.transfers > 0 && <span className="text-accent">{`${t("status.transferring")} ${status.transfers}`}</span>}
      <div className="ml-auto flex shrink-0 items-center gap-2 font-mono-code">
        {children}
        <StatusToggle
          icon={Cloud}
          label={t("status.cloudSync")}
          labelFrom="lg"
          title={t("status.cloudSyncTip")}
          on={status.cloudSyncOn}
          tone="accent"
          onClick={() => openSettingsTab("sync")}
        />
        <StatusToggle
          icon={Cpu}
          label={status.mcpOn ? `MCP :${status.mcpPort}` : "MCP"}
          labelFrom="always"
          title={t("status.mcpTip")}
          on={status.mcpOn}
          tone="success"
          onClick={() => openSettingsTab("mcp")}
        />
        {status.rttMs !== undefined && (
          <span className="flex items-center gap-1 text-success">
            <Wifi size={12} />
            {status.rttMs} ms
          </span>
        )}
        {isHarmonyBridge() && (
          <Badge tone="accent" icon={Smartphone} className="max-sm:hidden">
            {harmonyDevices[getHarmonyPlatformInfo()?.deviceType ?? ""] ?? "HarmonyOS"}
          </Badge>
        )}
        <span className="flex items-center gap-1 text-muted max-lg:hidden">
          <ShieldCheck size={12} className="text-accent" />
          AES-256-GCM Vault
        </span>
      </div>
    </footer>
  );
}
