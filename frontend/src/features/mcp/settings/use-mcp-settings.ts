import type { McpSettings } from "@/platform";
import { useStoreFields } from "@/store";

/** The MCP settings and what follows from them. Every change is saved at once, which restarts the endpoint. */
export function useMcpSettings() {
  const { settings, mcpStatus, changeSettings } = useStoreFields("settings", "mcpStatus", "changeSettings");
  const { mcp } = settings;
  return {
    mcp,
    status: mcpStatus,
    address: mcpStatus?.url || `http://${mcp.bindHost || "127.0.0.1"}:${mcp.port || 17890}/mcp`,
    token: mcpStatus?.authToken || mcp.authToken || "<your-token>",
    // Over the block as it is when the save's turn comes, so that quick changes do not undo each other.
    change: (edit: (current: McpSettings) => Partial<McpSettings>) =>
      changeSettings((current) => ({ mcp: { ...current.mcp, ...edit(current.mcp) } })),
  };
}
