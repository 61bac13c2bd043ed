import { toast } from "sonner";
import { clamp } from "@/lib/numbers";
import type { Slice } from "../state";

export type SidebarView = "hosts" | "sftp" | "dual_sftp" | "tunnels";

/** A request handed to the AI panel. */
export interface AiDraft {
  mode?: "chat" | "explain" | "generate";
  prompt?: string;
  context?: string;
}

export interface PanelsSlice {
  sidebarView: SidebarView;
  sidebarWidth: number;
  /** The snippets and the AI panel share the right edge: opening one closes the other. */
  snippetsOpen: boolean;
  aiOpen: boolean;
  /** A draft's nonce tells a repeated request from the one already taken. */
  aiDraft: (AiDraft & { nonce: number }) | null;
  composeDraft: { text: string; nonce: number } | null;
  telemetryExpanded: boolean;
  /** Hides the bars and panels around the workspace. */
  zenMode: boolean;
  setSidebarView(view: SidebarView): void;
  setSidebarWidth(pixels: number): void;
  toggleSnippets(): void;
  toggleAi(): void;
  setAiOpen(open: boolean): void;
  openAiWithDraft(draft: AiDraft): void;
  clearAiDraft(): void;
  pushComposeDraft(text: string): void;
  clearComposeDraft(): void;
  toggleTelemetry(): void;
  toggleZenMode(): void;
}

/** On a phone the snippets would leave no room for the workspace. */
const isPhoneWidth = () => window.innerWidth < 640;

export const panelsSlice: Slice<PanelsSlice> = (set, get) => ({
  sidebarView: "hosts",
  sidebarWidth: 292,
  snippetsOpen: !isPhoneWidth(),
  aiOpen: false,
  aiDraft: null,
  composeDraft: null,
  telemetryExpanded: false,
  zenMode: false,

  setSidebarView: (sidebarView) => set({ sidebarView }),
  setSidebarWidth: (pixels) => set({ sidebarWidth: clamp(pixels, 220, 520) }),

  toggleSnippets: () => set(get().snippetsOpen ? { snippetsOpen: false } : { snippetsOpen: true, aiOpen: false }),
  toggleAi: () => get().setAiOpen(!get().aiOpen),
  setAiOpen: (open) => set(open ? { aiOpen: true, snippetsOpen: false } : { aiOpen: false }),
  openAiWithDraft: (draft) => set({ aiOpen: true, snippetsOpen: false, aiDraft: { ...draft, nonce: Date.now() } }),
  clearAiDraft: () => set({ aiDraft: null }),

  pushComposeDraft(text) {
    if (!get().settings.composeBarOpen) void get().changeSettings({ composeBarOpen: true });
    set({ composeDraft: { text, nonce: Date.now() } });
  },
  clearComposeDraft: () => set({ composeDraft: null }),

  toggleTelemetry: () => set({ telemetryExpanded: !get().telemetryExpanded }),

  toggleZenMode() {
    const zenMode = !get().zenMode;
    set({ zenMode });
    toast.info(zenMode ? "已进入全屏专注模式 (Alt+Z 还原)" : "已退出专注模式");
  },
});
