import { invokeBackend, listenToBackend } from "../gateway";
import type {
  AiChatReply,
  AiChatRequest,
  BatchExecRequest,
  CrontabJob,
  DockerAction,
  McpApprovalScope,
  SessionKind,
  SystemdAction,
} from "../records";
import { isDesktopShell } from "../runtime";
import { native, nativeOr, ops, session } from "./routes";

const aiChat = (req: AiChatRequest) => native("ai_chat", { req });

/** Only the desktop streams; elsewhere the whole reply is the one delta. */
/** Ends a stream early: its call then fails. Ignored by a service that answers whole. */
export type StopStream = () => void;

async function aiChatStream(
  req: AiChatRequest,
  onDelta: (delta: string) => void,
  onStoppable?: (stop: StopStream) => void,
): Promise<AiChatReply> {
  if (!isDesktopShell()) {
    const answer = await aiChat(req);
    if (answer.reply) onDelta(answer.reply);
    return answer;
  }
  const streamId = `ai-${Date.now()}-${Math.random().toString(36).slice(2, 8)}`;
  const stopListening = listenToBackend("ai-stream-chunk", (chunk) => {
    if (chunk.streamId === streamId && chunk.delta) onDelta(chunk.delta);
  });
  const reply = invokeBackend("ai_chat_stream", { req, streamId }).finally(stopListening);
  let settled = false;
  reply.then(
    () => (settled = true),
    () => (settled = true),
  );
  onStoppable?.(() => {
    stopListening();
    // A stop that overtakes the start of the stream finds nothing: it is asked once more.
    const stop = () => invokeBackend("ai_stop_stream", { streamId }).catch(() => true);
    void stop().then((stopped) => stopped || settled || setTimeout(() => void stop(), 500));
  });
  return reply;
}

/** Server operations, the assistant and the MCP endpoint's administration. */
export const opsMethods = {
  pollMetrics: (kind: SessionKind, sessionId: string) => session(kind, "poll_server_metrics", { sessionId }),
  killProcess: (kind: SessionKind, sessionId: string, pid: number) =>
    session(kind, "kill_remote_process", { sessionId, pid }),
  listDockerContainers: (kind: SessionKind, sessionId: string) => ops(kind, "list_docker_containers", { sessionId }),
  dockerContainerAction: (kind: SessionKind, sessionId: string, containerId: string, action: DockerAction) =>
    ops(kind, "docker_container_action", { sessionId, containerId, action }),
  listSystemdServices: (kind: SessionKind, sessionId: string) => ops(kind, "list_systemd_services", { sessionId }),
  systemdServiceAction: (kind: SessionKind, sessionId: string, unit: string, action: SystemdAction) =>
    ops(kind, "systemd_service_action", { sessionId, unit, action }),
  listCrontabJobs: (kind: SessionKind, sessionId: string) => ops(kind, "list_crontab_jobs", { sessionId }),
  saveCrontabJobs: (kind: SessionKind, sessionId: string, jobs: CrontabJob[]) =>
    kind === "ssh" ? nativeOr("save_crontab_jobs", { sessionId, jobs }, jobs) : Promise.resolve(jobs),
  batchExec: (req: BatchExecRequest) => native("batch_exec", { req }),
  /** Without ids, every saved host. */
  probeHostsTcp: (hostIds?: string[] | null, timeoutMs = 2000) =>
    native("probe_hosts_tcp", { hostIds: hostIds?.length ? hostIds : null, timeoutMs }),

  setAiApiKey: (apiKey: string | null) => native("set_ai_api_key", { apiKey }),
  aiChat,
  aiChatStream,

  mcpGetStatus: () => native("mcp_get_status", {}),
  mcpRegenerateToken: () => native("mcp_regenerate_token", {}),
  mcpGetAuditLog: () => native("mcp_get_audit_log", {}),
  mcpClearAuditLog: () => native("mcp_clear_audit_log", {}),
  mcpResolveApproval: (promptId: string, scope: McpApprovalScope) =>
    nativeOr("mcp_resolve_approval", { promptId, scope }, true),
  mcpVerifyAuditChain: () => native("mcp_verify_audit_chain", {}),
  mcpExportAuditCsv: () => native("mcp_export_audit_csv", {}),
  mcpRemoveApprovedPattern: (patternId: string) => native("mcp_remove_approved_pattern", { patternId }),
  mcpListTools: () => native("mcp_list_tools", {}),
  mcpTestPing: () => native("mcp_test_ping", {}),
};
