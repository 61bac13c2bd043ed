import { toast } from "sonner";
import { backend, type McpAuditEntry, type McpServerStatus } from "@/platform";
import { keepOldValues } from "../quietly";
import type { Slice } from "../state";

const maxAuditEntries = 200;

export interface McpSlice {
  mcpStatus: McpServerStatus | null;
  /** Oldest first. */
  mcpAuditLogs: McpAuditEntry[];
  refreshMcpState(): Promise<void>;
  pushMcpAudit(entry: McpAuditEntry): void;
  clearMcpAuditLogs(): Promise<void>;
  regenerateMcpToken(): Promise<void>;
  removeMcpApprovedPattern(patternId: string): Promise<void>;
}

export const mcpSlice: Slice<McpSlice> = (set, get) => ({
  mcpStatus: null,
  mcpAuditLogs: [],

  refreshMcpState: () =>
    Promise.all([backend.mcpGetStatus(), backend.mcpGetAuditLog()]).then(
      ([mcpStatus, mcpAuditLogs]) => set({ mcpStatus, mcpAuditLogs }),
      keepOldValues,
    ),

  pushMcpAudit: (entry) =>
    set(({ mcpAuditLogs }) => ({ mcpAuditLogs: [...mcpAuditLogs, entry].slice(-maxAuditEntries) })),

  async clearMcpAuditLogs() {
    await backend.mcpClearAuditLog();
    set({ mcpAuditLogs: [] });
  },

  async regenerateMcpToken() {
    await get().adoptSettings(async () => {
      const mcpStatus = await backend.mcpRegenerateToken();
      set({ mcpStatus });
      const { settings } = get();
      return { ...settings, mcp: { ...settings.mcp, authToken: mcpStatus.authToken } };
    });
    toast.success("已重新生成 MCP Bearer Token");
  },

  async removeMcpApprovedPattern(patternId) {
    await get().adoptSettings(() => backend.mcpRemoveApprovedPattern(patternId));
    toast.success("已撤销该自动批准规则");
  },
});
