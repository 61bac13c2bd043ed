import { type AppState, useAppStore } from "@/store";
import { Screen } from "./screen";

/** These decide for themselves when to show. */
const always = () => true;

/** When each dialog is mounted. At equal stacking levels a later one lies above an earlier one. */
const mountedWhile = {
  HostModal: (state) => state.hostModalOpen,
  CommandPalette: (state) => state.commandPaletteOpen,
  SettingsModal: (state) => state.settingsOpen,
  ShortcutsModal: (state) => state.shortcutsOpen,
  AboutModal: (state) => state.aboutOpen,
  AccountFeedbackModal: (state) => state.feedbackModalOpen,
  SessionReplayModal: (state) => state.replayModalOpen,
  BatchExecModal: (state) => state.batchModalOpen,
  KeyManagerModal: (state) => state.keyManagerOpen,
  SnippetEditorDialog: (state) => state.snippetModalOpen,
  SnippetVariablePrompt: (state) => state.snippetVarPrompt,
  PasteConfirmModal: (state) => state.pendingMultilinePaste,
  FileEditorModal: (state) => state.editorState,
  ChmodModal: (state) => state.chmodState,
  HostKeyModal: (state) => state.hostKeyPrompt,
  AuthPromptModal: (state) => state.authPrompt,
  McpApprovalModal: (state) => state.mcpApprovalPrompt,
  PrivacyConsentModal: always,
  OnboardingModal: always,
  UpdatePrompt: always,
} satisfies Record<string, (state: AppState) => unknown>;

type DialogName = keyof typeof mountedWhile;

export const mainWindowDialogs = Object.keys(mountedWhile) as DialogName[];

export const sftpWindowDialogs: DialogName[] = [
  "SettingsModal",
  "ShortcutsModal",
  "FileEditorModal",
  "ChmodModal",
  "HostKeyModal",
  "AuthPromptModal",
  "McpApprovalModal",
];

export function Dialogs({ names }: { names: DialogName[] }) {
  const mounted = useAppStore((state) => names.filter((name) => mountedWhile[name](state)));
  return mounted.map((name) => <Screen key={name} name={name} />);
}
