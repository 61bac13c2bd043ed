import { ChevronDown, ChevronRight, Cpu, Server } from "lucide-react";
import { useState } from "react";
import { revealHidden } from "@/lib/hidden-characters";
import type { McpApprovalPrompt } from "@/platform";
import { Badge, Button, CodeBlock, cx, Notice, VisibleText } from "@/ui";
import { buildApprovalSentence, findMcpToolMeta, toolTitle, useToolLanguage } from "./catalog";
import { DocsLink } from "./docs-link";

const previewLength = 88;

function previewLine(preview: string): string {
  const line = preview.replace(/\s+/g, " ").trim();
  const start = [...line.slice(0, 2 * previewLength)].slice(0, previewLength).join("");
  return start === line ? line : `${start}...`;
}

function characterCount(text: string): number {
  let count = 0;
  for (const _ of text) count++;
  return count;
}

interface Props {
  prompt: McpApprovalPrompt;
}

export function ApprovalSummary({ prompt: { tool, clientName, hostLabel, commandPreview } }: Props) {
  const meta = findMcpToolMeta(tool);
  const language = useToolLanguage();
  return (
    <Notice>
      <p className="font-semibold text-primary">
        {buildApprovalSentence(
          tool,
          revealHidden(clientName),
          revealHidden(hostLabel),
          previewLine(revealHidden(commandPreview)),
        )}
      </p>
      {meta && (
        <div className="mt-1 flex items-start justify-between gap-3 text-2xs">
          {meta.summary[language]}
          <DocsLink url={meta.docsUrl}>查看工具说明</DocsLink>
        </div>
      )}
    </Notice>
  );
}

function HostTag({ tag }: { tag: string }) {
  const production = /prod|生产|线上/i.test(tag);
  return (
    <Badge tone={production ? "danger" : "accent"} className={cx(production && "font-bold!")}>
      #{revealHidden(tag)}
    </Badge>
  );
}

export function ApprovalFacts({ prompt: { tool, clientName, hostLabel, hostGroup, hostTags } }: Props) {
  const language = useToolLanguage();
  return (
    <div className="wrap-anywhere grid grid-cols-2 gap-x-4 gap-y-2 text-secondary">
      <p>
        <Cpu size={13} className="mr-1.5 inline align-[-2px]" />
        AI 客户端：<code className="text-primary">{revealHidden(clientName) || "unknown"}</code>
      </p>
      <p>
        调用工具：<span className="text-primary">{toolTitle(tool, language)}</span>{" "}
        <code className="inline-block">({tool})</code>
      </p>
      <p className="col-span-2 flex flex-wrap items-center gap-1.5">
        {/* Inside the label's box, so that a long name cannot wrap the icon onto a line of its own. */}
        <span>
          <Server size={13} className="mr-1.5 inline align-[-2px]" />
          目标主机：<span className="select-text font-semibold text-primary">{revealHidden(hostLabel)}</span>
        </span>
        {hostGroup && <Badge>{revealHidden(hostGroup)}</Badge>}
        {[...new Set(hostTags)].map((tag) => (
          <HostTag key={tag} tag={tag} />
        ))}
      </p>
    </div>
  );
}

export function ApprovalReasons({ prompt: { riskReasons } }: Props) {
  if (riskReasons.length === 0) return null;
  return (
    <ul className="flex flex-wrap gap-1.5">
      {[...new Set(riskReasons)].map((reason) => (
        <li
          key={reason}
          className="wrap-anywhere rounded border border-warning/30 bg-warning/10 px-2 py-0.5 text-2xs text-warning"
        >
          ⚠ {revealHidden(reason)}
        </li>
      ))}
    </ul>
  );
}

export function ApprovalPreview({ prompt: { riskLevel, commandPreview } }: Props) {
  // Closed, the details would leave unseen whatever the headline cuts off.
  const whole = !/[\n\r]/.test(commandPreview) && previewLine(commandPreview) === revealHidden(commandPreview);
  const [open, setOpen] = useState(riskLevel === "high" || riskLevel === "critical" || !whole);
  const lines = commandPreview.split("\n").length;
  return (
    <div className="space-y-1.5">
      <Button
        variant="link"
        icon={open ? ChevronDown : ChevronRight}
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {open ? "收起原始命令与参数明细" : "展开原始命令与参数明细"}
      </Button>
      {open && (
        <>
          <CodeBlock className="max-h-[200px]">
            {commandPreview ? <VisibleText text={commandPreview} /> : "(empty)"}
          </CodeBlock>
          {lines > 1 && (
            <p className="text-right text-2xs text-muted">
              共 {lines} 行，{characterCount(commandPreview)} 个字符；滚动查看全部
            </p>
          )}
        </>
      )}
    </div>
  );
}
