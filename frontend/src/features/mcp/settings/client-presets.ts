/** Ready-made configurations for the agent hosts that people use. */

export type Transport = "http" | "stdio";

export interface ClientPreset {
  id: string;
  label: string;
  /** Where the snippet goes. */
  target: string;
  transport: Transport;
  format: "json" | "yaml";
  /** For a client that wants the transport named. */
  types?: Partial<Record<Transport, string>>;
}

const overHttp = { transport: "http", format: "json" } as const;
const overStdio = { transport: "stdio", format: "json" } as const;

export const clientPresets: ClientPreset[] = [
  {
    id: "deepseek-harness",
    label: "DeepSeek Harness (DSH)",
    target: "~/.dsh/profiles/web/cordis.patch.yml（或 dsh plugin --profile web add dsh-tessaron）",
    transport: "stdio",
    format: "yaml",
  },
  {
    id: "workbuddy",
    label: "WorkBuddy（腾讯）",
    target: "专家·技能·连接器 → 自定义连接器 (~/.workbuddy-ai/mcp.json)",
    ...overStdio,
    types: { stdio: "stdio" },
  },
  { id: "claude-desktop", label: "Claude Desktop", target: "claude_desktop_config.json", ...overStdio },
  { id: "cursor", label: "Cursor", target: ".cursor/mcp.json", ...overHttp },
  { id: "trae", label: "Trae", target: "Trae MCP 设置 → 手动配置 JSON", ...overHttp },
  { id: "lingma", label: "通义灵码", target: "灵码设置 → MCP 服务 → JSON 配置", ...overHttp },
  { id: "codebuddy", label: "CodeBuddy", target: "CodeBuddy MCP 设置 → mcpServers", ...overHttp },
  {
    id: "cline",
    label: "Cline / Roo Code",
    target: "cline_mcp_settings.json",
    ...overHttp,
    types: { http: "streamableHttp" },
  },
];

export const findClientPreset = (id: string) => clientPresets.find((preset) => preset.id === id) ?? clientPresets[0];

function yamlSnippet(transport: Transport, url: string, authorization: string): string {
  const file = "~/.dsh/profiles/web/cordis.patch.yml";
  const entry = [
    "- id: mcp-tessaron",
    "  name: '@deepseek-ai/dsh-mcp-client'",
    "  config:",
    "    serverName: tessaron",
  ];
  const lines = {
    http: [
      `# 追加到 ${file}`,
      ...entry,
      "    transport: streamable-http",
      `    url: ${url}`,
      "    headers:",
      `      Authorization: '${authorization}'`,
    ],
    stdio: [
      "# 方式 A：CLI 安装插件 -> dsh plugin --profile web add dsh-tessaron",
      `# 方式 B：追加到 ${file}`,
      ...entry,
      "    transport: stdio",
      "    command: tessaron-mcp",
      "    args: []",
    ],
  };
  return lines[transport].join("\n");
}

export function clientSnippet(client: ClientPreset, transport: Transport, url: string, token: string): string {
  const Authorization = `Bearer ${token}`;
  if (client.format === "yaml") return yamlSnippet(transport, url, Authorization);
  const server = transport === "http" ? { url, headers: { Authorization } } : { command: "tessaron-mcp", args: [] };
  return JSON.stringify({ mcpServers: { tessaron: { type: client.types?.[transport], ...server } } }, null, 2);
}
