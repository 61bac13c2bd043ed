import {
  Activity,
  ChevronDown,
  ChevronUp,
  Cpu,
  HardDrive,
  type LucideIcon,
  MemoryStick,
  TriangleAlert,
} from "lucide-react";
import type { ReactNode } from "react";
import { formatKilobytes, formatSpeed } from "@/lib/format";
import type { ServerMetricsSnapshot } from "@/platform";
import { useStoreFields } from "@/store";
import { Badge, cx, type Tone, toneText } from "@/ui";
import { Sparkline } from "./charts";
import { alertsOf, fixed, type History, memoryPercent, rootDisk } from "./readings";

const UNKNOWN = "--";

interface GaugeProps {
  icon: LucideIcon;
  tone: Tone;
  label?: string;
  value: string;
  alert: boolean;
  className?: string;
  children?: ReactNode;
}

function Gauge({ icon: Icon, tone, label, value, alert, className, children }: GaugeProps) {
  return (
    <span className={cx("flex items-center gap-1.5", toneText[alert ? "danger" : tone], className)}>
      {/* Still, as every mark of a lasting state: an endless animation redraws it at every frame, which took a
          software-rendered window more than a processor. */}
      <Icon size={12} />
      {label && <span className="text-secondary">{label}</span>}
      <span className={cx("font-semibold", !alert && "text-primary")}>{value}</span>
      {children}
    </span>
  );
}

/** The line that is always on show. A click on it opens or closes the rest. */
export function HeaderStrip({ label, history }: { label: string; history: History }) {
  const { settings, telemetryExpanded, toggleTelemetry } = useStoreFields(
    "settings",
    "telemetryExpanded",
    "toggleTelemetry",
  );
  const latest = history.at(-1);
  const show = (text: (snapshot: ServerMetricsSnapshot) => string) => (latest ? text(latest) : UNKNOWN);
  const disk = latest && rootDisk(latest);
  const alerts = alertsOf(latest, settings);
  const alertText = [alerts.cpu && "CPU高", alerts.memory && "内存高", alerts.disk && "磁盘满"]
    .filter(Boolean)
    .join("/");
  const Chevron = telemetryExpanded ? ChevronDown : ChevronUp;
  return (
    <button
      type="button"
      aria-expanded={telemetryExpanded}
      onClick={toggleTelemetry}
      className="flex h-7.5 w-full items-center gap-3 whitespace-nowrap px-3 text-2xs tabular-nums hover:bg-hover/60 focus-visible:-outline-offset-2"
    >
      {/* What does not fit wraps out of sight, so that no value is shown cut. */}
      <span className="flex h-full min-w-0 grow flex-wrap gap-x-4 overflow-hidden *:h-full">
        <span className="flex items-center gap-1.5 font-semibold">
          <Activity size={12} className="shrink-0 text-success" />
          <span className="max-w-36 truncate">{latest?.hostname || label}</span>
        </span>
        <Gauge
          icon={Cpu}
          tone="accent"
          label="CPU"
          value={show((now) => `${fixed(now.cpuPercent, 1)}%`)}
          alert={alerts.cpu}
        >
          <Sparkline values={history.map(({ cpuPercent }) => cpuPercent)} width={48} className="max-xl:hidden" />
        </Gauge>
        <Gauge
          icon={MemoryStick}
          tone="violet"
          label="RAM"
          value={show((now) => `${memoryPercent(now)}%`)}
          alert={alerts.memory}
        >
          <Sparkline values={history.map(memoryPercent)} width={40} className="max-2xl:hidden" />
          {latest && (
            <span className="text-muted max-2xl:hidden">
              ({formatKilobytes(latest.memUsedKb)}/{formatKilobytes(latest.memTotalKb, 0)})
            </span>
          )}
        </Gauge>
        <Gauge
          icon={HardDrive}
          tone="warning"
          value={disk ? `${fixed(disk.usePercent)}%` : UNKNOWN}
          alert={alerts.disk}
          className="max-lg:hidden"
        />
        {alertText && (
          <span className="flex items-center">
            <Badge tone="danger" icon={TriangleAlert}>
              {alertText}
            </Badge>
          </span>
        )}
        <span className="flex items-center gap-2 max-md:hidden">
          <span className="text-success">↓ {show((now) => formatSpeed(now.netRxBps))}</span>
          <span className="text-accent max-xl:hidden">↑ {show((now) => formatSpeed(now.netTxBps))}</span>
        </span>
        <span className="flex items-center gap-2 text-secondary max-2xl:hidden">
          {show((now) => now.loadAvg.map((load) => fixed(load, 2)).join(" "))}
          <Badge>{latest?.rttMs ?? UNKNOWN} ms</Badge>
        </span>
      </span>
      <span className="flex items-center gap-1 text-secondary">
        {telemetryExpanded ? "收起仪表盘" : "负载仪表盘"}
        <Chevron size={13} />
      </span>
    </button>
  );
}
