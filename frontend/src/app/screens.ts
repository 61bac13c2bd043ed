import type { PaneNode, TabRecord } from "@/store";
import { type LazyScreen, lazyScreen } from "@/ui";

/** Every panel and dialog that the windows host, with its properties. Most take none and read the store. */
export interface Screens {
  HostInventoryPanel: LazyScreen;
  HostModal: LazyScreen;
  SettingsModal: LazyScreen;
  KeyManagerModal: LazyScreen;
  HostKeyModal: LazyScreen;
  AuthPromptModal: LazyScreen;
  LockScreenModal: LazyScreen;
  SplitView: LazyScreen<{ tab: TabRecord; node: PaneNode; shown: boolean }>;
  CommandPalette: LazyScreen;
  ShortcutsModal: LazyScreen;
  PasteConfirmModal: LazyScreen;
  SnippetEditorDialog: LazyScreen;
  SnippetVariablePrompt: LazyScreen;
  SftpSidePanel: LazyScreen<{ dualMode: boolean }>;
  FileEditorModal: LazyScreen;
  ChmodModal: LazyScreen;
  SftpWorkspace: LazyScreen<{
    tab: TabRecord;
    standalone?: boolean;
    onSwitchStandaloneSession?: (sessionId: string) => void;
  }>;
  TunnelsPanel: LazyScreen;
  SessionReplayModal: LazyScreen;
  TelemetryDashboard: LazyScreen;
  BatchExecModal: LazyScreen;
  AiPanel: LazyScreen;
  McpApprovalModal: LazyScreen;
  OnboardingModal: LazyScreen;
  AboutModal: LazyScreen;
  AccountFeedbackModal: LazyScreen;
  PrivacyConsentModal: LazyScreen;
  UpdatePrompt: LazyScreen;
}

/** Each screen's code is fetched when it is first shown. */
export const screens: Screens = {
  // Hosts, settings, keys and prompts
  HostInventoryPanel: lazyScreen(() => import("@/features/hosts/host-inventory-panel"), "HostInventoryPanel"),
  HostModal: lazyScreen(() => import("@/features/hosts/host-modal"), "HostModal"),
  SettingsModal: lazyScreen(() => import("@/features/settings/settings-modal"), "SettingsModal"),
  KeyManagerModal: lazyScreen(() => import("@/features/keys/key-manager-modal"), "KeyManagerModal"),
  HostKeyModal: lazyScreen(() => import("@/features/prompts/host-key-modal"), "HostKeyModal"),
  AuthPromptModal: lazyScreen(() => import("@/features/prompts/auth-prompt-modal"), "AuthPromptModal"),
  LockScreenModal: lazyScreen(() => import("@/features/lock/lock-screen-modal"), "LockScreenModal"),

  // Terminal workspace: the terminal widget is half of all the code, and the first screen shows none.
  SplitView: lazyScreen(() => import("@/features/terminal/split-view"), "SplitView"),
  CommandPalette: lazyScreen(() => import("@/features/palette/command-palette"), "CommandPalette"),
  ShortcutsModal: lazyScreen(() => import("@/features/shortcuts/shortcuts-modal"), "ShortcutsModal"),
  PasteConfirmModal: lazyScreen(() => import("@/features/terminal/paste-confirm-modal"), "PasteConfirmModal"),
  SnippetEditorDialog: lazyScreen(() => import("@/features/snippets/snippet-editor-dialog"), "SnippetEditorDialog"),
  SnippetVariablePrompt: lazyScreen(
    () => import("@/features/snippets/snippet-variable-prompt"),
    "SnippetVariablePrompt",
  ),

  // SFTP side panel
  SftpSidePanel: lazyScreen(() => import("@/features/sftp/side-panel/sftp-side-panel"), "SftpSidePanel"),
  FileEditorModal: lazyScreen(() => import("@/features/sftp/editor/file-editor-modal"), "FileEditorModal"),
  ChmodModal: lazyScreen(() => import("@/features/sftp/chmod-modal"), "ChmodModal"),

  // Two-pane SFTP workspace
  SftpWorkspace: lazyScreen(
    () => import("@/features/sftp/workspace/sftp-workspace"),
    "SftpWorkspace",
    "正在加载 SFTP 双栏文件传输工作区...",
  ),

  // Tunnels
  TunnelsPanel: lazyScreen(() => import("@/features/tunnels/tunnels-panel"), "TunnelsPanel"),

  // Recording
  SessionReplayModal: lazyScreen(() => import("@/features/replay/session-replay-modal"), "SessionReplayModal"),

  // Server operations
  TelemetryDashboard: lazyScreen(() => import("@/features/telemetry/telemetry-dashboard"), "TelemetryDashboard"),
  BatchExecModal: lazyScreen(() => import("@/features/batch/batch-exec-dialog"), "BatchExecDialog"),

  // AI assistant
  AiPanel: lazyScreen(() => import("@/features/ai/ai-panel"), "AiPanel"),

  // MCP
  McpApprovalModal: lazyScreen(() => import("@/features/mcp/approval-modal"), "McpApprovalModal"),

  // Onboarding
  OnboardingModal: lazyScreen(() => import("@/features/onboarding/onboarding-modal"), "OnboardingModal"),

  // Account, consent and updates
  AboutModal: lazyScreen(() => import("@/features/about/about-modal"), "AboutModal"),
  AccountFeedbackModal: lazyScreen(() => import("@/features/account/account-feedback-modal"), "AccountFeedbackModal"),
  PrivacyConsentModal: lazyScreen(() => import("@/features/legal/privacy-consent-modal"), "PrivacyConsentModal"),
  UpdatePrompt: lazyScreen(() => import("@/features/updates/update-prompt"), "UpdatePrompt"),
};
