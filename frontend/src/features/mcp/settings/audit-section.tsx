import { Check, ScrollText } from "lucide-react";
import { toast } from "sonner";
import { todayStamp } from "@/lib/format";
import { backend, type McpAuditEntry } from "@/platform";
import { appStore, useStoreFields } from "@/store";
import { attempt, Badge, Button, EmptyState, Note, Section, saveWithToast, type Tone, useBusy } from "@/ui";
import { buildActivityTitle, toolTitle, useToolLanguage } from "../catalog";

const decisionTones: Record<string, Tone> = {
  denied: "danger",
  ask_timeout: "danger",
  cancelled: "neutral",
  approved: "warning",
};

async function verifyChain() {
  const { valid, count, brokenIndex } = await backend.mcpVerifyAuditChain();
  if (valid) toast.success(`SHA-256 哈希审计链完好无篡改（共校验 ${count} 条记录）`);
  else toast.error(`警告：审计链在第 ${(brokenIndex ?? 0) + 1} 条记录处检测到异常或篡改（共 ${count} 条）`);
  await appStore.getState().refreshMcpState();
}

/** A log too large to export whole is cut to its newest entries, and the export's first row says how much is left out. */
export function exportCutNote(csv: string): string | undefined {
  const cells = csv.split("\n", 2)[1]?.split(",") ?? [];
  return cells[3] === "audit_export" && cells[5] === "truncated" ? cells[9] : undefined;
}

const exportCsv = () =>
  saveWithToast(
    backend.mcpExportAuditCsv().then((csv) => {
      const note = exportCutNote(csv);
      if (note) toast.warning(note, { duration: Number.POSITIVE_INFINITY });
      return csv;
    }),
    {
      fileName: `tessaron-mcp-audit-${todayStamp().replaceAll("-", "")}.csv`,
      filters: [{ name: "CSV Audit Log", extensions: ["csv"] }],
      success: "已导出 MCP 哈希链审计日志",
      failure: "导出审计日志失败：",
    },
  );

function AuditRow({ entry }: { entry: McpAuditEntry }) {
  const { tool, decision, ok, durationMs, clientName, hostLabel, summary, error } = entry;
  const language = useToolLanguage();
  return (
    <li className="wrap-anywhere select-text space-y-0.5 py-1.5 pr-1">
      <div className="flex items-center gap-1.5">
        <span className="truncate font-medium">{toolTitle(tool, language)}</span>
        <code className="truncate text-2xs text-muted">{tool}</code>
        {decision && <Badge tone={decisionTones[decision] ?? "success"}>{decision}</Badge>}
        <Badge tone={ok ? "success" : "danger"} icon={ok ? Check : undefined} className="ml-auto">
          {ok ? `${durationMs}ms` : "ERR"}
        </Badge>
      </div>
      <p className="text-2xs text-secondary">{buildActivityTitle(tool, hostLabel, summary)}</p>
      {(clientName || hostLabel) && (
        <Note>
          {clientName || "mcp"} → {hostLabel || "local"}
        </Note>
      )}
      {error && <p className="text-2xs text-danger">{error}</p>}
    </li>
  );
}

function AuditActions() {
  const store = useStoreFields("mcpStatus", "refreshMcpState", "clearMcpAuditLogs");
  const [verifying, whileVerifying] = useBusy();
  const broken = store.mcpStatus?.auditChainValid === false;
  const clear = () => store.clearMcpAuditLogs().then(store.refreshMcpState);
  return (
    <div className="flex items-center gap-3">
      <Badge tone={broken ? "danger" : "success"} title="mcp_audit.jsonl SHA-256 哈希链完整性校验">
        {broken ? "链异常" : "SHA-256完好"}
      </Badge>
      <Button
        variant="link"
        busy={verifying}
        onClick={() => whileVerifying(() => attempt("校验审计链失败：", verifyChain))}
      >
        {verifying ? "校验中..." : "验证审计链"}
      </Button>
      <Button variant="link" onClick={exportCsv}>
        导出CSV
      </Button>
      <Button variant="link" onClick={store.refreshMcpState}>
        刷新
      </Button>
      <Button variant="link" onClick={() => attempt("清空审计日志失败：", clear)}>
        清空
      </Button>
    </div>
  );
}

export function AuditSection() {
  const { mcpAuditLogs } = useStoreFields("mcpAuditLogs");
  return (
    <Section title={`防篡改审计 (${mcpAuditLogs.length})`} icon={ScrollText} actions={<AuditActions />}>
      {mcpAuditLogs.length === 0 ? (
        <EmptyState title="暂无外部 AI 工具调用记录（持久化于 mcp_audit.jsonl）" />
      ) : (
        <ul className="max-h-72 divide-y overflow-y-auto">
          {mcpAuditLogs.toReversed().map((entry) => (
            <AuditRow key={entry.id} entry={entry} />
          ))}
        </ul>
      )}
    </Section>
  );
}
