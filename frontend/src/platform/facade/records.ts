import { invokeBackend } from "../gateway";
import type { AppSettings, GenerateKeyRequest, HostInput, Snippet } from "../records";
import { isDesktopShell } from "../runtime";
import { desktopOr, isDemoSession, native } from "./routes";

function openFolder(command: "open_data_dir" | "open_logs_dir", refusal: string) {
  return isDesktopShell() ? invokeBackend(command, {}) : Promise.reject(new Error(refusal));
}

/** Saved records, the vault lock, SSH keys and the application's own folders. */
export const recordMethods = {
  listHosts: () => native("list_hosts", {}),
  upsertHost: (input: HostInput) => native("upsert_host", { input }),
  deleteHost: (hostId: string) => native("delete_host", { hostId }),
  listSnippets: () => native("list_snippets", {}),
  upsertSnippet: (snippet: Snippet) => native("upsert_snippet", { snippet }),
  deleteSnippet: (snippetId: string) => native("delete_snippet", { snippetId }),
  listKnownHosts: () => native("list_known_hosts", {}),
  removeKnownHost: (host: string, port: number) => native("remove_known_host", { host, port }),
  getSettings: () => native("get_settings", {}),
  saveSettings: (settings: AppSettings) => native("save_settings", { settings }),

  /** An empty `newPin` removes the PIN. */
  setAppLockPin: (newPin?: string | null, currentPin?: string | null) =>
    native("set_app_lock_pin", { newPin: newPin || null, currentPin: currentPin || null }),
  verifyAppLockPin: (pin: string) => native("verify_app_lock_pin", { pin }),
  lockVault: () => desktopOr("lock_vault", {}, true),
  getVaultLockStatus: () => desktopOr("get_vault_lock_status", {}, false),

  listSshKeys: () => native("list_ssh_keys", {}),
  generateSshKey: (req: GenerateKeyRequest) => native("generate_ssh_key", { req }),
  deleteSshKey: (path: string) => native("delete_ssh_key", { path }),
  deploySshKey: (sessionId: string, publicKey: string) =>
    native("deploy_ssh_key", { sessionId, publicKey }, isDemoSession(sessionId)),

  getDataDir: () => native("get_data_dir", {}),
  openDataDir: () => openFolder("open_data_dir", "打开本地配置文件夹仅在桌面客户端中可用"),
  getAppMeta: () => native("get_app_meta", {}),
  openLogsDir: () => openFolder("open_logs_dir", "打开本地日志目录仅在桌面客户端中可用"),
  exportDiagnosticsReport: () => native("export_diagnostics_report", {}),
  /** A browser offers the text as a download and answers with that file's name. */
  saveTextToPath: (path: string, content: string) => native("save_text_to_path", { path, content }),
};
