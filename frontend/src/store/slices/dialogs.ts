import type { HostView, SessionKind, Snippet } from "@/platform";
import type { Slice } from "../state";
import type { SendScope } from "./sending";

export type SettingsTab = "general" | "highlight" | "security" | "backup" | "sync" | "mcp";

export interface SnippetVarPromptRequest {
  snippet: Snippet;
  scope: SendScope;
}

export interface MultilinePasteRequest {
  paneId: string;
  text: string;
  lineCount: number;
}

export interface EditorRequest {
  sessionId: string;
  kind: SessionKind;
  path: string;
  content: string;
}

export interface ChmodRequest {
  sessionId: string;
  kind: SessionKind;
  path: string;
  octal: string;
}

export interface DialogsSlice {
  hostModalOpen: boolean;
  /** Null for a new host. */
  editingHost: HostView | null;
  snippetModalOpen: boolean;
  editingSnippet: Snippet | null;
  snippetVarPrompt: SnippetVarPromptRequest | null;
  pendingMultilinePaste: MultilinePasteRequest | null;
  settingsOpen: boolean;
  settingsInitialTab: SettingsTab;
  commandPaletteOpen: boolean;
  shortcutsOpen: boolean;
  aboutOpen: boolean;
  replayModalOpen: boolean;
  keyManagerOpen: boolean;
  feedbackModalOpen: boolean;
  feedbackUnreadCount: number;
  batchModalOpen: boolean;
  batchPreselectedHostIds: string[] | null;
  editorState: EditorRequest | null;
  chmodState: ChmodRequest | null;
  openHostModal(host?: HostView | null): void;
  closeHostModal(): void;
  openSnippetModal(snippet?: Snippet | null): void;
  closeSnippetModal(): void;
  setSnippetVarPrompt(request: SnippetVarPromptRequest | null): void;
  setPendingMultilinePaste(request: MultilinePasteRequest | null): void;
  openSettingsTab(tab: SettingsTab): void;
  setSettingsOpen(open: boolean): void;
  setCommandPaletteOpen(open: boolean): void;
  setShortcutsOpen(open: boolean): void;
  setAboutOpen(open: boolean): void;
  setReplayModalOpen(open: boolean): void;
  setKeyManagerOpen(open: boolean): void;
  setFeedbackModalOpen(open: boolean): void;
  setFeedbackUnreadCount(count: number): void;
  setBatchModalOpen(open: boolean, hostIds?: string[] | null): void;
  setEditorState(request: EditorRequest | null): void;
  setChmodState(request: ChmodRequest | null): void;
}

export const dialogsSlice: Slice<DialogsSlice> = (set) => ({
  hostModalOpen: false,
  editingHost: null,
  snippetModalOpen: false,
  editingSnippet: null,
  snippetVarPrompt: null,
  pendingMultilinePaste: null,
  settingsOpen: false,
  settingsInitialTab: "general",
  commandPaletteOpen: false,
  shortcutsOpen: false,
  aboutOpen: false,
  replayModalOpen: false,
  keyManagerOpen: false,
  feedbackModalOpen: false,
  feedbackUnreadCount: 0,
  batchModalOpen: false,
  batchPreselectedHostIds: null,
  editorState: null,
  chmodState: null,

  openHostModal: (editingHost = null) => set({ hostModalOpen: true, editingHost }),
  closeHostModal: () => set({ hostModalOpen: false, editingHost: null }),
  openSnippetModal: (editingSnippet = null) => set({ snippetModalOpen: true, editingSnippet }),
  closeSnippetModal: () => set({ snippetModalOpen: false, editingSnippet: null }),
  setSnippetVarPrompt: (snippetVarPrompt) => set({ snippetVarPrompt }),
  setPendingMultilinePaste: (pendingMultilinePaste) => set({ pendingMultilinePaste }),
  openSettingsTab: (settingsInitialTab) => set({ settingsOpen: true, settingsInitialTab }),
  setSettingsOpen: (open) =>
    set(open ? { settingsOpen: true } : { settingsOpen: false, settingsInitialTab: "general" }),
  setCommandPaletteOpen: (commandPaletteOpen) => set({ commandPaletteOpen }),
  setShortcutsOpen: (shortcutsOpen) => set({ shortcutsOpen }),
  setAboutOpen: (aboutOpen) => set({ aboutOpen }),
  setReplayModalOpen: (replayModalOpen) => set({ replayModalOpen }),
  setKeyManagerOpen: (keyManagerOpen) => set({ keyManagerOpen }),
  setFeedbackModalOpen: (feedbackModalOpen) => set({ feedbackModalOpen }),
  setFeedbackUnreadCount: (count) => set({ feedbackUnreadCount: Math.max(0, count) }),
  setBatchModalOpen: (open, hostIds = null) =>
    set({ batchModalOpen: open, batchPreselectedHostIds: open ? hostIds : null }),
  setEditorState: (editorState) => set({ editorState }),
  setChmodState: (chmodState) => set({ chmodState }),
});
