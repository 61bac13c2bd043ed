import { Check, Clock, type LucideIcon, ShieldAlert, ShieldCheck, TriangleAlert, X } from "lucide-react";
import { type MouseEvent, useEffect, useState } from "react";
import { toast } from "sonner";
import { backend, type McpApprovalPrompt, type McpApprovalScope, type McpRiskLevel } from "@/platform";
import { appStore, useStoreFields } from "@/store";
import { attempt, Badge, Button, Dialog, levels, Note, type Tone, useBusy } from "@/ui";
import { ApprovalFacts, ApprovalPreview, ApprovalReasons, ApprovalSummary } from "./approval-details";

const risks: Record<McpRiskLevel, { label: string; tone: Tone; icon: LucideIcon; frame?: string }> = {
  critical: { label: "严重风险 CRITICAL", tone: "danger", icon: ShieldAlert, frame: "border-danger!" },
  high: { label: "高风险 HIGH", tone: "warning", icon: TriangleAlert, frame: "border-warning!" },
  medium: { label: "中风险 MEDIUM", tone: "accent", icon: ShieldCheck },
  low: { label: "低风险 LOW", tone: "success", icon: ShieldCheck },
};

const secondsLeft = ({ timeoutSec, createdAtMs }: McpApprovalPrompt) =>
  Math.max(0, (timeoutSec || 120) - Math.floor((Date.now() - createdAtMs) / 1000));

/** At zero the prompt leaves the queue unanswered: the back end refuses the call by its own timer. */
function useCountdown(prompt: McpApprovalPrompt): number {
  const [remaining, setRemaining] = useState(() => secondsLeft(prompt));
  useEffect(() => {
    const timer = setInterval(() => setRemaining(secondsLeft(prompt)), 1000);
    return () => clearInterval(timer);
  }, [prompt]);
  useEffect(() => {
    if (remaining === 0) appStore.getState().shiftMcpApprovalPrompt(prompt.promptId);
  }, [remaining, prompt]);
  return remaining;
}

async function sendAnswer(promptId: string, scope: McpApprovalScope) {
  const received = await backend.mcpResolveApproval(promptId, scope);
  appStore.getState().shiftMcpApprovalPrompt(promptId);
  if (!received) {
    toast.warning("该请求已结束或已在其他窗口处理，本次选择未生效");
  } else if (scope === "command_pattern") {
    void appStore.getState().refreshSettingsFromBackend();
    toast.success("已批准并记住同类安全操作规则");
  } else if (scope === "deny") {
    toast.info("已拒绝本次 AI 操作请求");
  }
}

function Answers({ prompt }: { prompt: McpApprovalPrompt }) {
  const { promptId, tool, suggestedPattern, allowRememberPattern, allowHost30m, allowSession } = prompt;
  const [busy, whileBusy] = useBusy();
  const answers = (scope: McpApprovalScope) => ({
    disabled: busy,
    // The second half of a double click would land on the next prompt, which nobody has read yet.
    onClick: (event: MouseEvent) =>
      event.detail < 2 && whileBusy(() => attempt("提交审批结果失败：", () => sendAnswer(promptId, scope))),
  });
  return (
    <>
      <Button tone="danger" icon={X} className="mr-auto" {...answers("deny")}>
        拒绝执行
      </Button>
      {allowRememberPattern && suggestedPattern && (
        <Button title={`记住规则：${tool} "${suggestedPattern}"`} {...answers("command_pattern")}>
          <span className="max-w-96 truncate">记住同类 ({suggestedPattern})</span>
        </Button>
      )}
      <div className="flex gap-2">
        {allowHost30m && <Button {...answers("host30m")}>本主机 30 分钟</Button>}
        {allowSession && <Button {...answers("session")}>本次会话</Button>}
        <Button variant="primary" icon={Check} {...answers("once")}>
          仅批准本次
        </Button>
      </div>
    </>
  );
}

function ApprovalDialog({ prompt, waiting }: { prompt: McpApprovalPrompt; waiting: number }) {
  const remaining = useCountdown(prompt);
  const risk = risks[prompt.riskLevel] ?? risks.medium;
  return (
    <Dialog
      title="AI / MCP 操作人工审批确认"
      icon={risk.icon}
      tone={risk.tone}
      level={levels.approval}
      backdropClassName="items-center bg-black/70 backdrop-blur-xs"
      className={`max-w-[580px]! rounded-[10px]! ${risk.frame ?? ""}`}
      bodyClassName="space-y-3 overflow-y-auto p-5"
      actions={
        <>
          <Badge tone={risk.tone}>{risk.label}</Badge>
          {waiting > 1 && <Badge>待审批 1 / {waiting}</Badge>}
          <span role="timer" className="mr-2 flex items-center gap-1 text-secondary tabular-nums">
            <Clock size={13} />
            {remaining}s
          </span>
        </>
      }
      footer={<Answers prompt={prompt} />}
    >
      <ApprovalSummary prompt={prompt} />
      <ApprovalFacts prompt={prompt} />
      <ApprovalReasons prompt={prompt} />
      <ApprovalPreview prompt={prompt} />
      <Note>请核对上方目标主机与命令内容；若超时未确认（{remaining} 秒）将自动拒绝执行并记入哈希链审计日志。</Note>
    </Dialog>
  );
}

/** Asks whether an agent's call may run. No button has the focus at first, so that typing cannot answer it. */
export function McpApprovalModal() {
  const { mcpApprovalPrompt: prompt, mcpApprovalQueue } = useStoreFields("mcpApprovalPrompt", "mcpApprovalQueue");
  return prompt && <ApprovalDialog key={prompt.promptId} prompt={prompt} waiting={mcpApprovalQueue.length} />;
}
