import { base64ToBytes } from "../base64";
import type { EventName, EventPayloads } from "../commands";
import { listenToDemo } from "../demo-seam";
import { listenToBackend, listenToVaultRefusals } from "../gateway";
import type { Unsubscribe } from "../listeners";
import type { TerminalData, TerminalDataEvent, TerminalOutput } from "../records";
import { isDesktopShell, type ListenOptions } from "../runtime";

function bytesOf({ dataB64, data }: Pick<TerminalDataEvent, "dataB64" | "data">): Uint8Array | undefined {
  if (typeof dataB64 === "string") return base64ToBytes(dataB64);
  if (Array.isArray(data)) return Uint8Array.from(data);
  return undefined;
}

/** The handler is attached when the call returns; it hears the back end and the demo alike. */
async function subscribe<E extends EventName>(
  event: E,
  handler: (payload: EventPayloads[E]) => void,
  options?: ListenOptions,
): Promise<Unsubscribe> {
  const stopBackend = listenToBackend(event, handler, options);
  const stopDemo = listenToDemo(event, handler);
  return () => {
    stopBackend();
    stopDemo();
  };
}

const payloadOf =
  <E extends EventName>(event: E) =>
  (handler: (payload: EventPayloads[E]) => void) =>
    subscribe(event, handler);
const signalOf = (event: EventName) => (handler: () => void) => subscribe(event, () => handler());

export const eventMethods = {
  subscribeTerminalData: (handler: (output: TerminalData) => void) =>
    subscribe("terminal-data", ({ paneId, dataB64, data }) => {
      const bytes = bytesOf({ dataB64, data });
      if (bytes) handler({ paneId, data: bytes });
    }),
  /** The same output, but what the desktop has as text stays text. */
  subscribeTerminalOutput: (handler: (output: TerminalOutput) => void) =>
    subscribe(
      "terminal-data",
      ({ paneId, text, size, ...encoded }) => {
        const data = typeof text === "string" ? text : bytesOf(encoded);
        if (data !== undefined) handler({ paneId, data, size: size ?? data.length });
      },
      { takesText: true },
    ),
  subscribeTerminalClosed: payloadOf("terminal-closed"),
  subscribeTransferProgress: payloadOf("transfer-progress"),
  subscribeTunnelUpdate: payloadOf("tunnel-update"),
  subscribeHostKeyVerify: payloadOf("host-key-verify"),
  subscribeAuthPrompt: payloadOf("ssh-auth-prompt"),
  subscribeMcpApprovalPrompt: payloadOf("mcp-approval-prompt"),
  subscribeMcpApprovalClosed: payloadOf("mcp-approval-closed"),
  subscribeMcpAudit: payloadOf("mcp-audit"),
  subscribeBatchProgress: payloadOf("batch-exec-progress"),
  subscribeHostsUpdated: signalOf("hosts-updated"),
  subscribeSettingsUpdated: signalOf("settings-updated"),
  subscribeSessionsUpdated: signalOf("sessions-updated"),
  subscribeVaultLockChanged: async (handler: (locked: boolean) => void): Promise<Unsubscribe> =>
    isDesktopShell() ? subscribe("vault-lock-changed", (locked) => handler(Boolean(locked))) : () => {},
  subscribeVaultRefusal: async (handler: () => void) => listenToVaultRefusals(handler),
  subscribeSftpSelectSession: (handler: (sessionId: string) => void) =>
    subscribe("sftp-select-session", (id) => handler(typeof id === "string" ? id : "")),
};
