import { ChevronDown, ChevronRight, CircleCheck, CircleX, Download, ServerCog } from "lucide-react";
import { useState } from "react";
import type { BatchHostResult } from "@/platform";
import { Badge, Button, CodeBlock, cx, EmptyState, Note, ProgressBar, Segmented, toneText } from "@/ui";
import { csvReport, markdownReport, saveReport } from "./report";
import type { BatchRun } from "./use-batch-run";

function Output({ row: { error, stdout, stderr } }: { row: BatchHostResult }) {
  return (
    <div className="space-y-1.5 border-t p-2">
      {error && <p className="wrap-anywhere select-text font-mono-code text-2xs text-danger">Error: {error}</p>}
      {stdout && <CodeBlock className="max-h-65">{stdout.trimEnd()}</CodeBlock>}
      {stderr && <CodeBlock className="max-h-40 text-warning">{stderr.trimEnd()}</CodeBlock>}
      {!error && !stdout && !stderr && <Note>(无输出)</Note>}
    </div>
  );
}

function ResultCard({ row, open, onToggle }: { row: BatchHostResult; open: boolean; onToggle: () => void }) {
  const Arrow = open ? ChevronDown : ChevronRight;
  const Verdict = row.ok ? CircleCheck : CircleX;
  const tone = row.ok ? "success" : "danger";
  return (
    <li className={cx("overflow-hidden rounded-lg border", !row.ok && "border-danger/40")}>
      <button
        type="button"
        aria-expanded={open}
        onClick={onToggle}
        className="flex h-8 w-full items-center gap-2 bg-elevated px-2 hover:bg-hover focus-visible:-outline-offset-2"
      >
        <Arrow size={13} className="shrink-0 text-muted" />
        <Verdict size={14} className={cx("shrink-0", toneText[tone])} />
        <span className="truncate font-semibold">{row.hostName}</span>
        <span className="mr-auto truncate font-mono-code text-2xs text-muted">{row.hostAddr}</span>
        {row.reusedSession && <Badge tone="accent">复用会话</Badge>}
        <Badge tone={tone}>exit {row.exitCode ?? "-"}</Badge>
        <span className="min-w-12 text-right text-2xs text-secondary tabular-nums">{row.durationMs}ms</span>
      </button>
      {open && <Output row={row} />}
    </li>
  );
}

export function Results({ run }: { run: BatchRun }) {
  const { rows, running } = run;
  const filtered = { all: rows, ok: rows.filter(({ ok }) => ok), fail: rows.filter(({ ok }) => !ok) };
  const [filter, setFilter] = useState<keyof typeof filtered>("all");
  return (
    <>
      <div className="flex flex-wrap items-center gap-2 px-3 py-2">
        <Segmented
          compact
          label="结果筛选"
          value={filter}
          onChange={setFilter}
          options={[
            { value: "all", label: `全部 (${rows.length})` },
            { value: "ok", label: `成功 (${filtered.ok.length})` },
            { value: "fail", label: `失败 (${filtered.fail.length})` },
          ]}
        />
        {(running || rows.length > 0) && (
          <ProgressBar label="执行进度" percent={(rows.length / run.hostCount) * 100} className="min-w-16 grow" />
        )}
        {!running && rows.length > 0 && (
          <>
            <Button size="compact" icon={Download} onClick={() => saveReport("md", markdownReport(run.command, rows))}>
              导出 Markdown
            </Button>
            <Button size="compact" icon={Download} onClick={() => saveReport("csv", csvReport(rows))}>
              导出 CSV
            </Button>
          </>
        )}
      </div>
      {filtered[filter].length === 0 ? (
        <EmptyState
          icon={ServerCog}
          title="在左侧勾选主机并点击「并发执行」，每台主机结果将在此实时汇总"
          className="grow"
        />
      ) : (
        <ul className="min-h-0 space-y-1.5 px-3 pb-3 md:overflow-y-auto">
          {filtered[filter].map((row) => (
            <ResultCard
              key={row.hostId}
              row={row}
              open={run.opened.has(row.hostId)}
              onToggle={() => run.toggleCard(row.hostId)}
            />
          ))}
        </ul>
      )}
    </>
  );
}
