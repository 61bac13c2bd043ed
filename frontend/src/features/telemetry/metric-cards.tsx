import type { ReactNode } from "react";
import { formatKilobytes, formatSpeed, formatUptime } from "@/lib/format";
import type { ServerMetricsSnapshot } from "@/platform";
import { ProgressBar } from "@/ui";
import { TrendChart } from "./charts";
import { fixed, type History, memoryPercent } from "./readings";

const CORES_SHOWN = 8;

interface CardProps {
  title: string;
  headline: ReactNode;
  /** Stands at the right, above the detail. */
  fact: string;
  detail: string;
  children: ReactNode;
}

function Card({ title, headline, fact, detail, children }: CardProps) {
  return (
    <section className="flex min-w-0 flex-col gap-2 rounded-lg border bg-elevated/50 p-2.5 text-2xs tabular-nums">
      <header>
        <div className="flex flex-wrap justify-between gap-x-2 text-secondary">
          <h3 className="font-medium">{title}</h3>
          {fact}
        </div>
        <div className="flex h-7 items-center justify-between gap-3">
          <p className="whitespace-nowrap font-semibold">{headline}</p>
          <p title={detail} className="truncate text-muted">
            {detail}
          </p>
        </div>
      </header>
      {children}
    </section>
  );
}

function Amount({ label, children }: { label: string; children: ReactNode }) {
  return (
    <p className="flex justify-between whitespace-nowrap">
      <span className="text-secondary">{label}</span>
      <span>{children}</span>
    </p>
  );
}

interface Readings {
  latest: ServerMetricsSnapshot;
  history: History;
}

export function CpuCard({ latest, history }: Readings) {
  const cores = latest.cpuCores.slice(0, CORES_SHOWN).map((percent, index) => ({ label: `C${index}`, percent }));
  return (
    <Card
      title="CPU 实时负载"
      headline={<span className="text-accent text-lg">{fixed(latest.cpuPercent, 1)}%</span>}
      fact={`${latest.cpuCores.length || 1} vCPU`}
      detail={latest.cpuModel || latest.arch}
    >
      <TrendChart
        label="CPU 趋势"
        max={100}
        series={[{ values: history.map(({ cpuPercent }) => cpuPercent), tone: "accent" }]}
      />
      {cores.length > 0 && (
        <div className="grid grid-cols-4 gap-x-1.5 gap-y-1 text-[10px] tracking-tighter">
          {cores.map(({ label, percent }) => (
            <div key={label}>
              <Amount label={label}>{fixed(percent)}%</Amount>
              <ProgressBar label={label} percent={percent} />
            </div>
          ))}
        </div>
      )}
    </Card>
  );
}

export function NetworkCard({ latest, history }: Readings) {
  const memory = memoryPercent(latest);
  return (
    <Card
      title={`网络吞吐 (TCP ${latest.tcpEstablished} conn)`}
      headline={
        <>
          <span className="mr-2 text-success text-xs">↓ {formatSpeed(latest.netRxBps)}</span>
          <span className="text-accent text-xs">↑ {formatSpeed(latest.netTxBps)}</span>
        </>
      }
      fact={`Up ${formatUptime(latest.uptimeSec)}`}
      detail={latest.osName}
    >
      <TrendChart
        label="网络趋势"
        series={[
          { values: history.map(({ netRxBps }) => netRxBps), tone: "success" },
          { values: history.map(({ netTxBps }) => netTxBps), tone: "accent" },
        ]}
      />
      <div className="space-y-1">
        <Amount label="物理内存">
          {formatKilobytes(latest.memUsedKb)} / {formatKilobytes(latest.memTotalKb)} ({memory}%)
        </Amount>
        <ProgressBar label="物理内存" percent={memory} tone="violet" />
        {latest.swapTotalKb > 0 && (
          <Amount label="Swap">
            {formatKilobytes(latest.swapUsedKb)} / {formatKilobytes(latest.swapTotalKb)}
          </Amount>
        )}
      </div>
    </Card>
  );
}
