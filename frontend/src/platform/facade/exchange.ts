import { invokeBackend } from "../gateway";
import type {
  AgentSettingsChoice,
  ConfigBundleExportOptions,
  FeedbackSubmitInput,
  HostImportFormat,
  HostView,
  SettingChange,
  SshConfigExportOptions,
} from "../records";
import { decodeTextWithBom, parseXshellSession } from "../xshell";
import { recordMethods } from "./records";
import { native, nativeOr } from "./routes";

/** For a browser's file input, which gives contents and no paths. Files without a host are skipped. */
async function importXshellFilesBrowser(files: Iterable<File>): Promise<HostView[]> {
  const saved: HostView[] = [];
  for (const file of [...files]) {
    const host = parseXshellSession(decodeTextWithBom(new Uint8Array(await file.arrayBuffer())), file.name);
    if (host) saved.push(await recordMethods.upsertHost(host));
  }
  return saved;
}

/** Import and export, cloud sync, the maker's account and the update check. */
export const exchangeMethods = {
  importSshConfig: () => nativeOr("import_ssh_config", { customPath: null }, []),
  importXshellSessions: (paths: string[]) => nativeOr("import_xshell_sessions", { paths }, []),
  importXshellFilesBrowser,
  importCompetitorHosts: (format: HostImportFormat, content: string) =>
    native("import_competitor_hosts", { format, content }),
  exportHostsJson: (includeSecrets = false) => native("export_hosts_json", { includeSecrets }),
  importHostsJson: (jsonStr: string, merge = true) => native("import_hosts_json", { jsonStr, merge }),
  exportSnippetsJson: () => native("export_snippets_json", {}),
  importSnippetsJson: (jsonStr: string, merge = true) => native("import_snippets_json", { jsonStr, merge }),
  exportSshConfig: ({ hostIds = null, sessionId = null, includeNotes = true }: SshConfigExportOptions = {}) =>
    native("export_ssh_config", { hostIds, sessionId, includeNotes }),
  exportXshellXsh: (hostId: string) => native("export_xshell_xsh", { hostId }),
  exportConfigBundle: (options: ConfigBundleExportOptions = {}) => native("export_config_bundle", { options }),
  reviewConfigBundle: (rawJson: string, passphrase?: string | null) =>
    native("review_config_bundle", { rawJson, passphrase: passphrase || null }),
  importConfigBundle: (
    rawJson: string,
    passphrase?: string | null,
    merge = true,
    agentSettings: AgentSettingsChoice = "ask",
    /** With "take": the changes that the user said yes to; the import is refused if they are no longer the changes. */
    reviewedChanges: SettingChange[] | null = null,
  ) =>
    native("import_config_bundle", { rawJson, passphrase: passphrase || null, merge, agentSettings, reviewedChanges }),

  /** Null keeps a stored secret; an empty text removes it. */
  setCloudSyncSecrets: (password: string | null = null, passphrase: string | null = null) =>
    native("set_cloud_sync_secrets", { password, passphrase }),
  cloudSyncTest: () => native("cloud_sync_test", {}),
  /** With `overwrite`, also over a newer revision or one that the passphrase cannot open. */
  cloudSyncPush: (overwrite = false) => native("cloud_sync_push", { overwrite }),
  /** A `revision` older than the last one seen is taken only when asked for by number. */
  cloudSyncPull: (merge = true, revision: number | null = null) =>
    native("cloud_sync_pull", { merge, revision, agentSettings: undefined }),

  getMakerAccount: () => native("get_maker_account", {}),
  loginMakerAccount: (account: string, password: string) =>
    native("login_maker_account", { accountName: undefined, account, password }),
  registerMakerAccount: (username: string, password: string, email: string) =>
    native("register_maker_account", { username, password, email }),
  logoutMakerAccount: () => nativeOr("logout_maker_account", {}, undefined),
  deleteMakerAccount: (password: string) => native("delete_maker_account", { password }),
  submitAppFeedback: (input: FeedbackSubmitInput) => native("submit_app_feedback", { input }),
  listMyFeedbacks: () => native("list_my_feedbacks", {}),
  markFeedbackRead: (feedbackId: number | null = null, all = false) =>
    nativeOr("mark_feedback_read", { feedbackId, all }, undefined),
  checkForUpdate: (channel: string) => invokeBackend("check_for_update", { channel }),
};
