import { backend } from "@/platform";
import { omitKeys } from "../collections";
import { paneIo } from "../pane-io";
import { findPaneLeaf, listPaneLeaves, removePaneLeaf } from "../pane-tree";
import type { AppState, Slice } from "../state";
import { changeTab, isSessionInUse, sessionsOfTab, type TabRecord, terminalLeaves } from "../tab-model";

/**
 * Closing takes effect in the window at once and never fails; the promises settle when the back end has followed.
 * A session ends with the last tab or pane that uses it.
 */
export interface ClosingSlice {
  closePane(tabId: string, paneId: string): Promise<void>;
  closeTab(tabId: string): Promise<void>;
  closeOtherTabs(tabId: string): Promise<void>;
  closeTabsToRight(tabId: string): Promise<void>;
  closeAllTabs(): Promise<void>;
}

/** The store update that forgets everything held for these sessions. */
export function withoutSessions(state: AppState, sessionIds: string[]): Partial<AppState> {
  return {
    sessions: omitKeys(state.sessions, sessionIds),
    telemetryHistory: omitKeys(state.telemetryHistory, sessionIds),
    latestTelemetry: omitKeys(state.latestTelemetry, sessionIds),
    sftpTargetPathBySession: omitKeys(state.sftpTargetPathBySession, sessionIds),
    tunnels: state.tunnels.filter(({ sessionId }) => !sessionIds.includes(sessionId)),
  };
}

export async function disconnectQuietly(sessionId: string): Promise<void> {
  await backend.disconnectSession(sessionId).catch(() => {});
}

const paneIdsOf = (tabs: TabRecord[]) => tabs.flatMap(terminalLeaves).map(({ paneId }) => paneId);

export const closingSlice: Slice<ClosingSlice> = (set, get) => {
  /** Leaves only `tabs` open, then ends the panes and sessions that went away with the rest. */
  async function shrinkTo(tabs: TabRecord[]) {
    const before = get();
    const keptPanes = paneIdsOf(tabs);
    const panes = paneIdsOf(before.tabs).filter((paneId) => !keptPanes.includes(paneId));
    const sessions = [...new Set(before.tabs.flatMap(sessionsOfTab))].filter((id) => !isSessionInUse(tabs, id));
    const active = tabs.find(({ id }) => id === before.activeTabId) ?? tabs.at(-1);
    set({
      ...withoutSessions(before, sessions),
      tabs: tabs.map((tab) => (tab === active && tab.hasBell ? { ...tab, hasBell: false } : tab)),
      activeTabId: active?.id ?? null,
      lockedPanes: omitKeys(before.lockedPanes, panes),
    });
    await Promise.all(panes.map(endPane));
    await Promise.all(sessions.map(disconnectQuietly));
  }

  async function endPane(paneId: string) {
    get().cancelAutoReconnect(paneId);
    await paneIo().release(paneId);
  }

  return {
    async closePane(tabId, paneId) {
      const { tabs, closeTab } = get();
      const tab = tabs.find(({ id }) => id === tabId);
      const closed = tab && findPaneLeaf(tab.root, paneId);
      if (!closed) return;
      const root = removePaneLeaf(tab.root, paneId);
      if (!root) return closeTab(tabId);
      const [heir] = listPaneLeaves(root);
      await shrinkTo(
        changeTab(tabs, tabId, () => ({
          root,
          primarySessionId: tab.primarySessionId === closed.sessionId ? heir.sessionId : tab.primarySessionId,
          activePaneId: tab.activePaneId === paneId ? heir.paneId : tab.activePaneId,
          maximizedPaneId: tab.maximizedPaneId === paneId ? null : tab.maximizedPaneId,
        })),
      );
    },

    closeTab: (tabId) => shrinkTo(get().tabs.filter(({ id }) => id !== tabId)),
    closeOtherTabs: (tabId) => shrinkTo(get().tabs.filter(({ id }) => id === tabId)),
    closeAllTabs: () => shrinkTo([]),

    async closeTabsToRight(tabId) {
      const index = get().tabs.findIndex(({ id }) => id === tabId);
      if (index >= 0) await shrinkTo(get().tabs.slice(0, index + 1));
    },
  };
};
