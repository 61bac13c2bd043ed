import type { AiSettings } from "./ai";
import type { CloudSyncSettings } from "./cloud";
import type { McpSettings } from "./mcp";

export interface HighlightRule {
  id: string;
  name: string;
  pattern: string;
  color: string;
  background: string | null;
  bold: boolean;
  enabled: boolean;
  isRegex: boolean;
}

export interface WorkspaceProfile {
  id: string;
  name: string;
  description: string;
  hostIds: string[];
  openSftp: boolean;
  createdAt: number;
}

/** The choices kept as `string` may hold any text: the back end stores them unchecked. */
export interface AppSettings {
  configVersion: number;
  theme: string;
  terminalTheme: string;
  fontFamily: string;
  fontSize: number;
  lineHeight: number;
  cursorStyle: string;
  terminalScrollback: number;
  telemetryIntervalMs: number;
  defaultDownloadDir: string;
  sftpShowHidden: boolean;
  autoFollowCwd: boolean;
  autoAcceptUnknownHostKey: boolean;
  rightClickPaste: boolean;
  copyOnSelect: boolean;
  pasteConfirmMultiline: boolean;
  composeBarOpen: boolean;
  quickCommandBarOpen: boolean;
  highlightEnabled: boolean;
  highlightRules: HighlightRule[];
  autoReconnect: boolean;
  mcp: McpSettings;
  checkUpdates: boolean;
  updateChannel: string;
  privacyConsentAccepted: boolean;
  privacyConsentVersion: string;
  vaultLockTimeoutMin: number;
  appLockPinHash: string | null;
  locale: string;
  localShell: string;
  autoRecordSessions: boolean;
  sftpConcurrency: number;
  sftpChunkSizeKb: number;
  sftpSpeedLimitKbps: number;
  anonymousAnalytics: boolean;
  onboardingCompleted: boolean;
  ai: AiSettings;
  cloudSync: CloudSyncSettings;
  workspaces: WorkspaceProfile[];
  sftpBookmarks: Record<string, string[]>;
  selectionToolbarEnabled: boolean;
  alertCpuThreshold: number;
  alertMemThreshold: number;
  alertDiskThreshold: number;
  bellNotificationEnabled: boolean;
}

export interface AppMeta {
  version: string;
  identifier: string;
  os: string;
  arch: string;
  portable: boolean;
  dataDir: string;
  logsDir: string;
  vaultProtectionMode: string;
}

export interface ConfigBundleExportOptions {
  includeSecrets?: boolean;
  encryptPassphrase?: string | null;
  includeHosts?: boolean;
  includeSnippets?: boolean;
  includeSettings?: boolean;
  includeKnownHosts?: boolean;
}

/** What an import does with the settings of who may do what: refuse until the user has seen them, keep this
 * installation's own, or take the bundle's. */
export type AgentSettingsChoice = "ask" | "keep" | "take";

/** One change that an import would make to those settings; `current` and `imported` are compact JSON. */
export interface SettingChange {
  key: string;
  current: string;
  imported: string;
}

export interface ConfigBundleReview {
  agentChanges: SettingChange[];
}

export interface ConfigBundleImportResult {
  hostsImported: number;
  snippetsImported: number;
  knownHostsImported: number;
  settingsUpdated: boolean;
  merge: boolean;
}

export interface SshConfigExportOptions {
  hostIds?: string[] | null;
  sessionId?: string | null;
  includeNotes?: boolean;
}

export type HostImportFormat = "auto" | "mobaxterm" | "finalshell" | "csv" | "ssh_config";
