import { Activity, Power } from "lucide-react";
import { toast } from "sonner";
import { backend } from "@/platform";
import { appStore } from "@/store";
import { attempt, Button, Dot, Note, Notice, useBusy } from "@/ui";
import { mcpPromptMetas, mcpServerMeta } from "../catalog";
import { DocsLink } from "../docs-link";
import { useMcpSettings } from "./use-mcp-settings";

const clientsLine = `支持 DeepSeek Harness / WorkBuddy / Claude Code / Claude Desktop / Cursor / Trae / 通义灵码 / Cline 通过 Stdio 或 Streamable HTTP 接入（协议默认 ${mcpServerMeta.defaultProtocolVersion}，兼容 2024-11-05 ~ 2026-07-28）。`;

async function selfTest() {
  const { toolCount } = await backend.mcpTestPing();
  await appStore.getState().refreshMcpState();
  toast.success(`MCP 协议引擎自检通过：${toolCount} 个工具已就绪`);
}

export function EndpointStatus() {
  const { mcp, status, address, change } = useMcpSettings();
  const [testing, whileTesting] = useBusy();
  const live = mcp.enabled && status?.running !== false;
  return (
    <div className="space-y-2 rounded-lg border bg-elevated p-3.5">
      <div className="flex flex-wrap items-center gap-2">
        <Dot tone={live ? "success" : "neutral"} />
        <h3 className="grow select-text font-semibold">
          {mcp.enabled ? `MCP 服务已启用 (${address})` : "MCP 服务未启用"}
        </h3>
        <Button icon={Activity} busy={testing} onClick={() => whileTesting(() => attempt("MCP 自检失败", selfTest))}>
          {testing ? "自检中..." : "自检连通性 (Ping)"}
        </Button>
        <Button
          variant="primary"
          tone={mcp.enabled ? "success" : undefined}
          icon={Power}
          onClick={() => change(() => ({ enabled: !mcp.enabled }))}
        >
          {mcp.enabled ? "已开启" : "启用 MCP"}
        </Button>
      </div>
      <Note>{clientsLine}</Note>
      <div className="flex flex-wrap items-center gap-x-4">
        <DocsLink url={mcpServerMeta.referenceUrl}>MCP 使用手册</DocsLink>
        <DocsLink url={mcpServerMeta.securityModelUrl}>安全模型白皮书</DocsLink>
        <Note>内置 {mcpPromptMetas.length} 套只读排障剧本（prompts/list）</Note>
      </div>
      {status?.lastError && <Notice tone="danger">{status.lastError}</Notice>}
    </div>
  );
}
