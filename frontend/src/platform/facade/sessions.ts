import { invokeDemo, isDemoStarted, loadDemo } from "../demo-seam";
import { invokeBackend } from "../gateway";
import type { CreateTunnelRequest, QuickConnectRequest, SessionKind, TunnelInfo } from "../records";
import { demoIf, desktopOr, isDemoSession, native, nativeOr } from "./routes";

/** Sessions, their panes and prompts, tunnels, ZMODEM and recordings. */
export const sessionMethods = {
  connectHost: (hostId: string) => invokeBackend("connect_host", { hostId }),
  quickConnect: (req: QuickConnectRequest) => invokeBackend("quick_connect", { req }),
  async disconnectSession(sessionId: string) {
    if (isDemoSession(sessionId)) await invokeDemo("disconnect_session", { sessionId });
    else if (!sessionId.startsWith("local-")) await nativeOr("disconnect_session", { sessionId }, undefined);
  },
  listActiveSshSessions: () => nativeOr("list_active_ssh_sessions", {}, []),
  execRemoteCommand: (sessionId: string, command: string) =>
    invokeBackend("exec_remote_command", { sessionId, command }),
  resolveHostKeyPrompt: (promptId: string, trust: boolean) =>
    nativeOr("resolve_host_key_prompt", { promptId, trust }, undefined),
  /** Null `responses` cancel the login. */
  resolveAuthPrompt: (promptId: string, responses: string[] | null) =>
    nativeOr("resolve_auth_prompt", { promptId, responses }, undefined),

  async openShellPane(
    kind: SessionKind,
    sessionId: string,
    paneId: string,
    cols: number,
    rows: number,
    protocol?: string,
    hostLabel?: string,
    localShell?: string | null,
  ) {
    if (kind === "demo") (await loadDemo()).openPane(paneId, protocol || "ssh", hostLabel);
    else if (kind === "local")
      await invokeBackend("open_local_pane", { paneId, cols, rows, shell: localShell || null });
    else await invokeBackend("open_shell_pane", { sessionId, paneId, cols, rows });
  },
  writeShellPane(kind: SessionKind, paneId: string, data: string, encoding?: string | null) {
    if (kind === "local") return invokeBackend("write_local_pane", { paneId, data });
    return demoIf(kind === "demo", "write_shell_pane", {
      paneId,
      data,
      encoding: encoding && encoding !== "utf-8" ? encoding : null,
    });
  },
  async resizeShellPane(kind: SessionKind, paneId: string, cols: number, rows: number) {
    if (kind === "demo") return;
    await invokeBackend(kind === "local" ? "resize_local_pane" : "resize_shell_pane", { paneId, cols, rows });
  },
  closeShellPane: (kind: SessionKind, paneId: string) =>
    demoIf(kind === "demo", kind === "local" ? "close_local_pane" : "close_shell_pane", { paneId }),
  /** Never fails: a flow-control hint must not disturb the terminal. */
  async setPaneFlowPaused(paneId: string, paused: boolean) {
    await nativeOr("set_pane_flow_paused", { paneId, paused }, false).catch(() => {});
  },
  listSerialPorts: () => nativeOr("list_serial_ports", {}, []),
  listAvailableLocalShells: () => desktopOr("list_available_local_shells", {}, []),

  /** Without a session: the back end's tunnels, then the demo's. */
  async listTunnels(sessionId: string | null = null): Promise<TunnelInfo[]> {
    if (sessionId) return native("list_tunnels", { sessionId }, isDemoSession(sessionId));
    const real = await nativeOr("list_tunnels", { sessionId: null }, []);
    return isDemoStarted() ? [...real, ...(await invokeDemo("list_tunnels", { sessionId: null }))] : real;
  },
  createTunnel: (req: CreateTunnelRequest) => native("create_tunnel", { req }, isDemoSession(req.sessionId)),
  stopTunnel: (tunnelId: string) => native("stop_tunnel", { tunnelId }, tunnelId.startsWith("demo-tun-")),

  zmodemSendFile: (paneId: string, localPath: string, position = { index: 0, count: 1 }) =>
    invokeBackend("zmodem_send_file", { paneId, localPath, position }),
  zmodemAbort: (paneId: string) => nativeOr("zmodem_abort", { paneId }, undefined),
  zmodemSendZrinit: (paneId: string) => nativeOr("zmodem_send_zrinit", { paneId }, undefined),
  zmodemSendZrpos: (paneId: string, offset = 0) =>
    desktopOr("zmodem_send_zrpos", { paneId, offset, acknowledge: false }, undefined),
  zmodemSendZack: (paneId: string, offset: number) =>
    desktopOr("zmodem_send_zrpos", { paneId, offset, acknowledge: true }, undefined),
  zmodemFinishReceive: (paneId: string, dataB64: string) => invokeBackend("zmodem_finish_receive", { paneId, dataB64 }),

  startPaneRecording: (paneId: string, title: string, cols: number, rows: number) =>
    nativeOr("start_pane_recording", { paneId, title, cols, rows }, null),
  stopPaneRecording: (paneId: string) => nativeOr("stop_pane_recording", { paneId }, null),
  listSessionRecordings: () => nativeOr("list_session_recordings", {}, []),
  readSessionRecording: (fileName: string) => invokeBackend("read_session_recording", { fileName }),
  deleteSessionRecording: (fileName: string) => nativeOr("delete_session_recording", { fileName }, undefined),
};
