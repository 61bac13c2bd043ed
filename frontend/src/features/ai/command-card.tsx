import { BookmarkPlus, Copy, type LucideIcon, Play, TextCursorInput, TriangleAlert } from "lucide-react";
import { toast } from "sonner";
import type { AiCommandSuggestion, McpRiskLevel } from "@/platform";
import { product } from "@/product";
import { appStore } from "@/store";
import { Badge, Button, CodeBlock, copyWithToast, cx, IconButton, singleClick, type Tone, toneText } from "@/ui";
import { isRisky, runSuggestion, useChat } from "./chat";

const badges: Record<McpRiskLevel, { children: string; tone: Tone; icon?: LucideIcon; className?: string }> = {
  low: { children: "低风险", tone: "success" },
  medium: { children: "中风险", tone: "warning" },
  high: { children: "高风险", tone: "danger", icon: TriangleAlert },
  critical: { children: "极高危", tone: "danger", icon: TriangleAlert, className: "bg-danger! text-accent-fg!" },
};

function stage(command: string) {
  appStore.getState().pushComposeDraft(command);
  toast.success("已填入底部编排栏，审查后可发送");
}

function saveAsSnippet(command: string) {
  appStore.getState().openSnippetModal({
    id: "",
    title: [...command].slice(0, 32).join(""),
    category: "AI",
    command,
    description: `由 ${product.name} AI 运维助手生成`,
    autoEnter: true,
    tags: ["ai"],
    shortcut: null,
    favorite: false,
  });
}

export function CommandCard({ suggestion }: { suggestion: AiCommandSuggestion }) {
  const { command, riskLevel, riskReasons } = suggestion;
  const armed = useChat((chat) => chat.armedCommand === command);
  const badge = badges[riskLevel] ?? badges.low;
  return (
    <section
      aria-label="建议命令"
      // The warning that asks to confirm it comes as a toast, which must not hide the command it speaks of.
      data-toasts-keep-off={armed || undefined}
      className={cx("space-y-1.5 rounded-lg border bg-surface p-2", isRisky(suggestion) && "border-danger/40")}
    >
      <div className="flex items-center gap-1">
        <Badge {...badge} />
        <IconButton
          size="sm"
          icon={Copy}
          label="复制命令"
          className="ml-auto"
          onClick={() => copyWithToast(command, "已复制命令")}
        />
        <Button
          size="sm"
          variant="ghost"
          icon={TextCursorInput}
          title="插入编排栏审查或集群广播"
          onClick={() => stage(command)}
        >
          编排栏
        </Button>
        <IconButton size="sm" icon={BookmarkPlus} label="收藏为命令片段" onClick={() => saveAsSnippet(command)} />
        <Button
          size="sm"
          variant={armed ? "danger" : "primary"}
          icon={Play}
          onClick={singleClick(() => runSuggestion(suggestion))}
        >
          {armed ? "确认执行" : "执行"}
        </Button>
      </div>
      <CodeBlock>{command}</CodeBlock>
      {riskReasons.length > 0 && (
        <p className={cx("wrap-anywhere text-2xs", toneText[badge.tone])}>风险提示：{riskReasons.join("；")}</p>
      )}
    </section>
  );
}
