/**
 * Every back-end command with its argument keys and result, and every event with its payload.
 * The table is a value so that a test can hold it against the back end's; the page only uses its types.
 */
import type * as r from "./records";

/** Stands for the type `T` in the table. */
interface Type<T> {
  readonly value?: [T];
}
type ValueOf<Marker> = Marker extends Type<infer T> ? T : never;

const type = <T>(): Type<T> => ({});
const command = <Args extends Record<string, Type<unknown>>, Result>(args: Args, result: Type<Result>) => ({
  args,
  result,
});

const nothing = type<void>();
const flag = type<boolean>();
const integer = type<number>();
const optionalFlag = type<boolean | null>();
const optionalInteger = type<number | null>();
const text = type<string>();
const optionalText = type<string | null>();
const texts = type<string[]>();
const optionalTexts = type<string[] | null>();
const settings = type<r.AppSettings>();
/** A key that the back end accepts and this page leaves out. */
const unsent = type<undefined>();

export const commands = {
  // Hosts, snippets and settings
  list_hosts: command({}, type<r.HostView[]>()),
  upsert_host: command({ input: type<r.HostInput>() }, type<r.HostView>()),
  delete_host: command({ hostId: text }, nothing),
  list_snippets: command({}, type<r.Snippet[]>()),
  upsert_snippet: command({ snippet: type<r.Snippet>() }, type<r.Snippet>()),
  delete_snippet: command({ snippetId: text }, nothing),
  list_known_hosts: command({}, type<r.KnownHostRecord[]>()),
  remove_known_host: command({ host: text, port: integer }, nothing),
  get_settings: command({}, settings),
  save_settings: command({ settings: settings }, settings),

  // Vault lock and keys
  set_app_lock_pin: command({ newPin: optionalText, currentPin: optionalText }, settings),
  verify_app_lock_pin: command({ pin: text }, flag),
  lock_vault: command({}, flag),
  get_vault_lock_status: command({}, flag),
  list_ssh_keys: command({}, type<r.SshKeyInfo[]>()),
  generate_ssh_key: command({ req: type<r.GenerateKeyRequest>() }, type<r.SshKeyInfo>()),
  delete_ssh_key: command({ path: text }, nothing),
  deploy_ssh_key: command({ sessionId: text, publicKey: text }, nothing),

  // Sessions and panes
  connect_host: command({ hostId: text }, type<r.ConnectResult>()),
  quick_connect: command({ req: type<r.QuickConnectRequest>() }, type<r.ConnectResult>()),
  disconnect_session: command({ sessionId: text }, nothing),
  list_active_ssh_sessions: command({}, type<r.ActiveSessionInfo[]>()),
  open_shell_pane: command({ sessionId: text, paneId: text, cols: integer, rows: integer }, nothing),
  write_shell_pane: command({ paneId: text, data: text, encoding: optionalText }, nothing),
  resize_shell_pane: command({ paneId: text, cols: integer, rows: integer }, nothing),
  close_shell_pane: command({ paneId: text }, nothing),
  set_pane_flow_paused: command({ paneId: text, paused: flag }, flag),
  exec_remote_command: command({ sessionId: text, command: text }, type<r.ExecResult>()),
  resolve_host_key_prompt: command({ promptId: text, trust: flag }, nothing),
  resolve_auth_prompt: command({ promptId: text, responses: optionalTexts }, nothing),

  // The application
  get_data_dir: command({}, text),
  open_data_dir: command({}, nothing),
  get_app_meta: command({}, type<r.AppMeta>()),
  open_logs_dir: command({}, nothing),
  export_diagnostics_report: command({}, text),
  save_text_to_path: command({ path: text, content: text }, optionalText),

  // Remote files
  sftp_list_dir: command({ sessionId: text, path: text }, type<r.DirListing>()),
  sftp_mkdir: command({ sessionId: text, path: text }, nothing),
  sftp_create_file: command({ sessionId: text, path: text }, nothing),
  sftp_rename: command({ sessionId: text, oldPath: text, newPath: text }, nothing),
  sftp_chmod: command({ sessionId: text, path: text, mode: text, recursive: flag }, nothing),
  sftp_delete: command({ sessionId: text, path: text, isDir: flag }, nothing),
  sftp_read_text: command({ sessionId: text, path: text }, text),
  sftp_write_text: command({ sessionId: text, path: text, content: text }, nothing),
  sftp_upload: command({ sessionId: text, localPaths: texts, remoteDir: text }, texts),
  sftp_download: command({ sessionId: text, remotePath: text, localDir: text, isDir: flag }, texts),
  sftp_cancel_transfer: command({ taskId: text }, nothing),
  sftp_pause_transfer: command({ taskId: text }, flag),
  sftp_resume_transfer: command({ taskId: text }, flag),
  sftp_search_remote: command(
    { sessionId: text, baseDir: text, query: text, searchContent: flag, maxResults: integer },
    type<r.RemoteSearchHit[]>(),
  ),

  // Local files
  open_sftp_window: command({ sessionId: optionalText }, text),
  local_list_dir: command({ path: optionalText }, type<r.DirListing<r.LocalFileEntry>>()),
  local_list_roots: command({}, type<r.LocalRoot[]>()),
  local_mkdir: command({ path: text }, nothing),
  local_rename: command({ oldPath: text, newPath: text, replace: optionalFlag }, nothing),
  local_delete: command({ path: text, isDir: flag }, nothing),

  // Tunnels, serial ports and local shells
  list_tunnels: command({ sessionId: optionalText }, type<r.TunnelInfo[]>()),
  create_tunnel: command({ req: type<r.CreateTunnelRequest>() }, type<r.TunnelInfo>()),
  stop_tunnel: command({ tunnelId: text }, nothing),
  list_serial_ports: command({}, type<r.SerialPortEntry[]>()),
  list_available_local_shells: command({}, type<r.LocalShellProfile[]>()),
  open_local_pane: command({ paneId: text, cols: integer, rows: integer, shell: optionalText }, nothing),
  write_local_pane: command({ paneId: text, data: text }, nothing),
  resize_local_pane: command({ paneId: text, cols: integer, rows: integer }, nothing),
  close_local_pane: command({ paneId: text }, nothing),

  // ZMODEM and recordings
  zmodem_send_file: command(
    { paneId: text, localPath: text, position: type<r.ZmodemBatchPosition>() },
    type<r.ZmodemSentFile>(),
  ),
  zmodem_abort: command({ paneId: text }, nothing),
  zmodem_send_zrinit: command({ paneId: text }, nothing),
  zmodem_send_zrpos: command({ paneId: text, offset: integer, acknowledge: flag }, nothing),
  zmodem_finish_receive: command({ paneId: text, dataB64: text }, type<r.ZmodemSavedFile[]>()),
  start_pane_recording: command({ paneId: text, title: text, cols: integer, rows: integer }, optionalText),
  stop_pane_recording: command({ paneId: text }, optionalText),
  list_session_recordings: command({}, type<r.RecordingInfo[]>()),
  read_session_recording: command({ fileName: text }, text),
  delete_session_recording: command({ fileName: text }, nothing),

  // MCP
  mcp_get_status: command({}, type<r.McpServerStatus>()),
  mcp_regenerate_token: command({}, type<r.McpServerStatus>()),
  mcp_get_audit_log: command({}, type<r.McpAuditEntry[]>()),
  mcp_clear_audit_log: command({}, nothing),
  mcp_resolve_approval: command({ promptId: text, scope: type<r.McpApprovalScope>() }, flag),
  mcp_verify_audit_chain: command({}, type<r.McpAuditChainReport>()),
  mcp_export_audit_csv: command({}, text),
  mcp_remove_approved_pattern: command({ patternId: text }, settings),
  mcp_list_tools: command({}, type<r.McpTool[]>()),
  mcp_test_ping: command({}, type<r.McpPingResult>()),

  // Server operations and the assistant
  poll_server_metrics: command({ sessionId: text }, type<r.ServerMetricsSnapshot>()),
  kill_remote_process: command({ sessionId: text, pid: integer }, nothing),
  list_docker_containers: command({ sessionId: text }, type<r.DockerContainer[]>()),
  docker_container_action: command({ sessionId: text, containerId: text, action: type<r.DockerAction>() }, text),
  list_systemd_services: command({ sessionId: text }, type<r.SystemdUnit[]>()),
  systemd_service_action: command({ sessionId: text, unit: text, action: type<r.SystemdAction>() }, text),
  list_crontab_jobs: command({ sessionId: text }, type<r.CrontabJob[]>()),
  save_crontab_jobs: command({ sessionId: text, jobs: type<r.CrontabJob[]>() }, type<r.CrontabJob[]>()),
  batch_exec: command({ req: type<r.BatchExecRequest>() }, type<r.BatchExecSummary>()),
  probe_hosts_tcp: command({ hostIds: optionalTexts, timeoutMs: integer }, type<r.TcpProbeResult[]>()),
  set_ai_api_key: command({ apiKey: optionalText }, settings),
  ai_chat: command({ req: type<r.AiChatRequest>() }, type<r.AiChatReply>()),
  ai_chat_stream: command({ req: type<r.AiChatRequest>(), streamId: text }, type<r.AiChatReply>()),
  ai_stop_stream: command({ streamId: text }, flag),

  // Import and export
  import_ssh_config: command({ customPath: optionalText }, type<r.HostView[]>()),
  import_xshell_sessions: command({ paths: texts }, type<r.HostView[]>()),
  import_competitor_hosts: command({ format: type<r.HostImportFormat>(), content: text }, type<r.HostView[]>()),
  export_hosts_json: command({ includeSecrets: flag }, text),
  import_hosts_json: command({ jsonStr: text, merge: flag }, type<r.HostView[]>()),
  export_snippets_json: command({}, text),
  import_snippets_json: command({ jsonStr: text, merge: flag }, type<r.Snippet[]>()),
  export_ssh_config: command({ hostIds: optionalTexts, sessionId: optionalText, includeNotes: flag }, text),
  export_xshell_xsh: command({ hostId: text }, text),
  export_config_bundle: command({ options: type<r.ConfigBundleExportOptions>() }, text),
  review_config_bundle: command({ rawJson: text, passphrase: optionalText }, type<r.ConfigBundleReview>()),
  import_config_bundle: command(
    {
      rawJson: text,
      passphrase: optionalText,
      merge: flag,
      agentSettings: type<r.AgentSettingsChoice>(),
      reviewedChanges: type<r.SettingChange[] | null>(),
    },
    type<r.ConfigBundleImportResult>(),
  ),

  // Cloud sync, account and updates
  set_cloud_sync_secrets: command({ password: optionalText, passphrase: optionalText }, settings),
  cloud_sync_test: command({}, type<r.CloudSyncResult>()),
  cloud_sync_push: command({ overwrite: optionalFlag }, type<r.CloudSyncResult>()),
  cloud_sync_pull: command(
    { merge: flag, revision: optionalInteger, agentSettings: unsent },
    type<r.CloudSyncResult>(),
  ),
  get_maker_account: command({}, type<r.AccountStatus>()),
  login_maker_account: command({ accountName: unsent, account: text, password: text }, type<r.AccountStatus>()),
  register_maker_account: command({ username: text, password: text, email: text }, type<r.AccountStatus>()),
  logout_maker_account: command({}, nothing),
  delete_maker_account: command({ password: text }, text),
  submit_app_feedback: command({ input: type<r.FeedbackSubmitInput>() }, type<r.FeedbackReceipt>()),
  list_my_feedbacks: command({}, type<r.FeedbackList>()),
  mark_feedback_read: command({ feedbackId: optionalInteger, all: flag }, nothing),
  check_for_update: command({ channel: text }, type<r.UpdateCheckResult>()),
};

type Table = typeof commands;
export type CommandName = keyof Table;
export type CommandArgs<C extends CommandName> = { [Key in keyof Table[C]["args"]]: ValueOf<Table[C]["args"][Key]> };
export type CommandResult<C extends CommandName> = ValueOf<Table[C]["result"]>;

export interface EventPayloads {
  "terminal-data": r.TerminalDataEvent;
  "terminal-closed": r.TerminalClosedEvent;
  "transfer-progress": r.TransferTask;
  "tunnel-update": r.TunnelInfo;
  "host-key-verify": r.HostKeyPrompt;
  "ssh-auth-prompt": r.AuthPromptRequest;
  "mcp-approval-prompt": r.McpApprovalPrompt;
  /** The question waits no more: answered in some window, timed out, or its call cancelled. */
  "mcp-approval-closed": { promptId: string };
  "mcp-audit": r.McpAuditEntry;
  "batch-exec-progress": r.BatchHostResult;
  "ai-stream-chunk": r.AiStreamChunk;
  "hosts-updated": null;
  "settings-updated": null;
  "sessions-updated": null;
  "vault-lock-changed": boolean;
  "sftp-select-session": string;
}
export type EventName = keyof EventPayloads;
