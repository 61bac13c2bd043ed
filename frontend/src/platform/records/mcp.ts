export type McpRiskLevel = "low" | "medium" | "high" | "critical";
export type McpDefaultPolicy = "ask" | "readonly" | "allow";
export type McpHostPolicy = McpDefaultPolicy | "inherit" | "deny";
export type McpApprovalScope = "deny" | "once" | "session" | "host30m" | "command_pattern";

export interface McpApprovedPattern {
  id: string;
  hostId: string | null;
  tool: string;
  commandPrefix: string;
  createdAt: number;
  /** The highest rating covered; none: medium. */
  riskLevel?: McpRiskLevel | null;
  /** Without a saved host, the server ("address:port") that the rule belongs to. */
  server?: string | null;
}

/** What the settings hold and the status repeats. */
interface McpSwitches {
  enabled: boolean;
  bindHost: string;
  port: number;
  authToken: string;
  allowExec: boolean;
  allowSftpWrite: boolean;
  autoTrustKnownHosts: boolean;
  defaultPolicy: McpDefaultPolicy;
  allowAdhocConnect: boolean;
  requireApprovalForHighRisk: boolean;
  redactOutputSecrets: boolean;
}

export interface McpSettings extends McpSwitches {
  hostPolicies: Record<string, McpHostPolicy>;
  approvedPatterns: McpApprovedPattern[];
  auditRetentionDays: number;
}

export interface McpServerStatus extends McpSwitches {
  running: boolean;
  url: string;
  auditChainValid: boolean;
  auditCount: number;
  toolCount: number;
  lastError: string | null;
}

export interface McpApprovalPrompt {
  promptId: string;
  clientName: string;
  tool: string;
  hostId: string | null;
  hostLabel: string;
  hostGroup: string;
  hostTags: string[];
  riskLevel: McpRiskLevel;
  riskReasons: string[];
  commandPreview: string;
  suggestedPattern: string | null;
  allowRememberPattern: boolean;
  allowHost30m: boolean;
  /** Whether a grant for the session would cover the next such call. */
  allowSession: boolean;
  timeoutSec: number;
  createdAtMs: number;
}

export interface McpAuditEntry {
  id: string;
  timestampMs: number;
  tool: string;
  summary: string;
  ok: boolean;
  error: string | null;
  durationMs: number;
  clientName: string;
  hostId: string | null;
  hostLabel: string;
  riskLevel: string;
  decision: string;
  approvalScope: string | null;
  prevHash: string;
  entryHash: string;
}

export interface McpAuditChainReport {
  valid: boolean;
  count: number;
  brokenIndex: number | null;
}

export interface McpTool {
  name: string;
  title?: string;
  description: string;
  inputSchema?: unknown;
}

export interface McpPingResult {
  ok: boolean;
  initialize?: unknown;
  toolCount: number;
}
