import type { ServerMetricsSnapshot } from "@/platform";
import { type SessionRecord, selectActiveTab, supportsSftp, useAppStore } from "@/store";
import { Dot } from "@/ui";
import { DiagnosticsBar } from "./diagnostics-bar";
import { HeaderStrip } from "./header-strip";
import { ListsCard } from "./lists-card";
import { CpuCard, NetworkCard } from "./metric-cards";
import { useLists } from "./use-lists";
import { useMetricsPolling } from "./use-metrics-polling";

const none: ServerMetricsSnapshot[] = [];

function Dashboard({ session }: { session: SessionRecord }) {
  const expanded = useAppStore((state) => state.telemetryExpanded);
  const lost = session.status === "disconnected";
  // A lost session's last readings would pass for the server's state now.
  const history = useAppStore((state) => (lost ? none : (state.telemetryHistory[session.sessionId] ?? none)));
  const latest = history.at(-1);
  const lists = useLists(session, expanded);
  useMetricsPolling(session);
  return (
    <section aria-label="服务器负载仪表盘" className="@container shrink-0 border-t bg-surface">
      <HeaderStrip label={session.label} history={history} />
      {expanded && lost && (
        <p className="border-t py-6 text-center text-secondary text-xs">
          连接已断开，负载数据停止更新；重新连接后继续采集
        </p>
      )}
      {expanded && !lost && !latest && (
        <p className="flex items-center justify-center gap-2 border-t py-6 text-secondary text-xs">
          <Dot className="animate-pulse" />
          正在采集服务器实时负载与进程指标...
        </p>
      )}
      {expanded && latest && (
        <>
          <DiagnosticsBar />
          <div className="grid max-h-[min(16.875rem,30vh)] @3xl:grid-cols-[1fr_1fr_1.6fr] auto-rows-max gap-2 overflow-y-auto px-3 py-2">
            <CpuCard latest={latest} history={history} />
            <NetworkCard latest={latest} history={history} />
            <ListsCard session={session} latest={latest} lists={lists} />
          </div>
        </>
      )}
    </section>
  );
}

/** The live health of the server behind the active tab. Only a session with more channels than its terminal has one. */
export function TelemetryDashboard() {
  const session = useAppStore((state) => state.sessions[selectActiveTab(state)?.primarySessionId ?? ""]);
  return session && supportsSftp(session) ? <Dashboard session={session} /> : null;
}
