import { toast } from "sonner";
import { backend } from "@/platform";
import { commandHistoryLimit, loadCommandHistory, saveCommandHistory } from "../command-history";
import { paneIo } from "../pane-io";
import type { PaneLeaf } from "../pane-tree";
import type { Slice } from "../state";
import { isTerminalTab, selectActiveTab, terminalLeaves } from "../tab-model";

/** The active pane, every pane of the active tab, or every pane of every tab. */
export type SendScope = "pane" | "tab" | "all";

export interface SendingSlice {
  /** Panes that refuse input. They still scroll and copy. */
  lockedPanes: Record<string, boolean>;
  /** Newest first. */
  commandHistory: string[];
  /** Without a pane, the active one. */
  togglePaneLock(paneId?: string): void;
  /** Writes to each pane in its own encoding, locked or not. Rejects when a write fails, after trying them all. */
  writeToPanes(leaves: PaneLeaf[], data: string): Promise<void>;
  /** Resolves with whether the text reached a pane; when none could take it, a toast has said why. */
  sendCommandToScope(text: string, scope: SendScope, appendEnter: boolean): Promise<boolean>;
  /** Sends to the whole tab when asked to or when it broadcasts, else to its active pane. */
  sendCommandToActive(text: string, appendEnter: boolean, wholeTab?: boolean): Promise<boolean>;
  clearCommandHistory(): void;
}

export const sendingSlice: Slice<SendingSlice> = (set, get) => {
  function setHistory(commandHistory: string[]) {
    set({ commandHistory });
    saveCommandHistory(commandHistory);
  }

  function remember(command: string) {
    const others = get().commandHistory.filter((entry) => entry !== command);
    if (command) setHistory([command, ...others].slice(0, commandHistoryLimit));
  }

  function leavesInScope(scope: SendScope): PaneLeaf[] {
    if (scope === "all") return get().tabs.flatMap(terminalLeaves);
    const tab = selectActiveTab(get());
    if (!tab || !isTerminalTab(tab)) return [];
    return terminalLeaves(tab).filter(({ paneId }) => scope === "tab" || paneId === tab.activePaneId);
  }

  function write({ kind, paneId, sessionId }: PaneLeaf, data: string): Promise<void> {
    return (
      paneIo().write(paneId, data) ?? backend.writeShellPane(kind, paneId, data, get().sessions[sessionId]?.encoding)
    );
  }

  return {
    lockedPanes: {},
    commandHistory: loadCommandHistory(),

    togglePaneLock(paneId = selectActiveTab(get())?.activePaneId) {
      if (!paneId) return;
      const locked = !get().lockedPanes[paneId];
      set(({ lockedPanes }) => ({ lockedPanes: { ...lockedPanes, [paneId]: locked } }));
      toast.info(locked ? "已锁定当前窗格输入 (仅允许滚动/复制)" : "已解除窗格输入锁定");
    },

    async writeToPanes(leaves, data) {
      await Promise.all(leaves.map((leaf) => write(leaf, data)));
    },

    async sendCommandToScope(text, scope, appendEnter) {
      if (get().tabs.length === 0) {
        toast.error("请先打开或连接一个终端会话");
        return false;
      }
      remember(text.trim());
      const leaves = leavesInScope(scope);
      const targets = leaves.filter(({ paneId }) => !get().lockedPanes[paneId]);
      if (targets.length === 0) {
        if (leaves.length === 0) toast.error("请先选择一个活动终端标签");
        else toast.warning("目标终端窗格已锁定输入，请先解锁 (Alt+L)");
        return false;
      }
      await get().writeToPanes(targets, appendEnter ? `${text}\r` : text);
      if (targets.length < leaves.length) toast.info(`已跳过 ${leaves.length - targets.length} 个已锁定的窗格`);
      return true;
    },

    sendCommandToActive(text, appendEnter, wholeTab = false) {
      const scope = wholeTab || selectActiveTab(get())?.broadcastMode ? "tab" : "pane";
      return get().sendCommandToScope(text, scope, appendEnter);
    },

    clearCommandHistory: () => setHistory([]),
  };
};
