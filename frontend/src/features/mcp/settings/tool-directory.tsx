import { BookOpen, Wrench } from "lucide-react";
import type { McpRiskLevel } from "@/platform";
import { Badge, IconButton, Note, openLink, Section, type Tone } from "@/ui";
import { type McpToolMeta, mcpToolMetas, useToolLanguage } from "../catalog";

const riskBadges: Record<McpRiskLevel, { tone: Tone; children: string }> = {
  critical: { tone: "warning", children: "严重" },
  high: { tone: "warning", children: "高风险" },
  medium: { tone: "accent", children: "中风险" },
  low: { tone: "success", children: "低风险" },
};

function AccessBadge({ readOnlyHint, destructiveHint }: McpToolMeta["annotations"]) {
  if (readOnlyHint) return <Badge tone="success">只读</Badge>;
  return destructiveHint ? <Badge tone="warning">写/变更</Badge> : <Badge>会话</Badge>;
}

export function ToolDirectory() {
  const language = useToolLanguage();
  return (
    <Section
      title={`MCP 工具目录 (${mcpToolMetas.length})`}
      icon={Wrench}
      actions={<Note>只读自动放行 · 写操作需审批</Note>}
    >
      <ul className="max-h-[185px] divide-y overflow-y-auto">
        {mcpToolMetas.map(({ name, title, summary, risk, annotations, docsUrl }) => (
          <li key={name} className="py-1.5 pr-1">
            <div className="flex items-center gap-1.5">
              <span className="truncate font-medium">{title[language]}</span>
              <code className="grow text-2xs text-muted">{name}</code>
              <AccessBadge {...annotations} />
              <Badge {...riskBadges[risk]} />
              <IconButton icon={BookOpen} size="sm" label={`查看 ${name} 详细文档`} onClick={() => openLink(docsUrl)} />
            </div>
            <Note>{summary[language]}</Note>
          </li>
        ))}
      </ul>
    </Section>
  );
}
