import type { DemoCommands, DemoEmit } from "../../demo-seam";
import type { McpAuditEntry, McpServerStatus, McpSettings } from "../../records";
import { defaultMcpSettings } from "../../settings-defaults";
import { uniqueStamp } from "../clock";
import { secureRandomHex } from "../random";
import { orWithoutStorage, storedSettings } from "./storage";

const demoMcpTools = Object.entries({
  list_hosts: "列出已保存的 SSH / Telnet 主机资产（脱敏）",
  list_sessions: "列出当前已建立的活动 SSH 会话",
  ssh_connect: "通过主机名/ID 或临时凭证发起 SSH 登录连接",
  ssh_disconnect: "断开指定 SSH 会话连接",
  ssh_exec: "在目标 SSH 会话上执行单条命令并获取退出码与输出",
  ssh_exec_script: "通过 stdin 安全执行多行脚本或本地脚本文件",
  list_snippets: "查询本地预设的运维命令片段库",
  run_snippet: "代入变量并一键执行指定命令片段",
  sftp_list_dir: "浏览远程服务器指定目录内容",
  sftp_read_file: "读取远程服务器文本文件",
  sftp_write_file: "写入或更新远程服务器文本文件",
  sftp_upload: "批量上传本地文件/目录并等待传输完成",
  sftp_download: "下载远程文件或目录到本地目录",
  sftp_manage: "远程 mkdir / rename / chmod / delete 文件管理",
  server_telemetry: "采集服务器 CPU、内存、磁盘、网络实时负载",
}).map(([name, description]) => ({ name, description }));

const toolCount = demoMcpTools.length;

function readBrowserMcpSettings(): McpSettings {
  return { ...defaultMcpSettings, ...orWithoutStorage(() => storedSettings.read().mcp, defaultMcpSettings) };
}

function updateMcpSettings(change: Partial<McpSettings>) {
  return storedSettings.update({ mcp: { ...readBrowserMcpSettings(), ...change } });
}

function statusWith(auditCount: number): McpServerStatus {
  const { hostPolicies, approvedPatterns, auditRetentionDays, ...switches } = readBrowserMcpSettings();
  const url = `http://${switches.bindHost}:${switches.port}/mcp`;
  return { ...switches, running: switches.enabled, url, auditChainValid: true, auditCount, toolCount, lastError: null };
}

function selfTestEntry(): McpAuditEntry {
  return {
    id: `mcp-ping-${uniqueStamp().toString(36)}`,
    timestampMs: Date.now(),
    tool: "initialize / tools/list",
    summary: `MCP 协议自检连通性 (${toolCount} tools ready)`,
    ok: true,
    error: null,
    durationMs: 2,
    clientName: "demo",
    hostId: null,
    hostLabel: "local",
    riskLevel: "low",
    decision: "allow",
    approvalScope: null,
    prevHash: "",
    entryHash: "",
  };
}

const csvHeader =
  "\uFEFFtimestamp_utc,client,host,tool,risk,decision,approval_scope,ok,duration_ms,summary,error,entry_hash";

const quoted = (text: string | null) => `"${(text ?? "").replaceAll('"', '""')}"`;

function csvLine(entry: McpAuditEntry): string {
  return [
    new Date(entry.timestampMs).toISOString(),
    entry.clientName || "demo",
    entry.hostLabel || "local",
    entry.tool,
    entry.riskLevel || "low",
    entry.decision || "allow",
    entry.approvalScope ?? "",
    entry.ok,
    entry.durationMs,
    quoted(entry.summary),
    quoted(entry.error),
    entry.entryHash ?? "",
  ].join(",");
}

/** The MCP screen without an endpoint behind it. The audit log lasts as long as the page. */
export function mcpCommands(emit: DemoEmit): DemoCommands {
  let demoMcpAuditLog: McpAuditEntry[] = [];
  const status = () => statusWith(demoMcpAuditLog.length);

  return {
    mcp_get_status: status,
    mcp_list_tools: () => demoMcpTools,

    mcp_regenerate_token() {
      orWithoutStorage(() => updateMcpSettings({ authToken: secureRandomHex(16) }), null);
      return status();
    },

    mcp_remove_approved_pattern: ({ patternId }) =>
      updateMcpSettings({
        approvedPatterns: readBrowserMcpSettings().approvedPatterns.filter(({ id }) => id !== patternId),
      }),

    mcp_get_audit_log: () => [...demoMcpAuditLog],
    mcp_verify_audit_chain: () => ({ valid: true, count: demoMcpAuditLog.length, brokenIndex: null }),
    mcp_export_audit_csv: () => `${[csvHeader, ...demoMcpAuditLog.map(csvLine)].join("\n")}\n`,

    mcp_clear_audit_log() {
      demoMcpAuditLog = [];
    },

    mcp_test_ping() {
      const entry = selfTestEntry();
      demoMcpAuditLog.push(entry);
      emit("mcp-audit", entry);
      return { ok: true, toolCount };
    },
  };
}
