import { toast } from "sonner";
import {
  findPaneLeaf,
  listPaneLeaves,
  type PaneLeaf,
  type SplitDirection,
  setSplitRatioInTree,
  splitPaneLeaf,
} from "../pane-tree";
import type { Slice } from "../state";
import {
  changeTab,
  isTerminalTab,
  makeSftpTab,
  makeTerminalTab,
  selectActiveTab,
  sessionsOfTab,
  sftpTabTitle,
  supportsSftp,
  type TabRecord,
  withTabOpened,
} from "../tab-model";
import { makeUiId } from "../ui-id";

export interface TabsSlice {
  tabs: TabRecord[];
  activeTabId: string | null;
  setActiveTab(tabId: string): void;
  markTabBell(tabId: string): void;
  setActivePane(tabId: string, paneId: string): void;
  /** Splits the given pane of the active tab, or else its active pane. */
  splitActivePane(direction: SplitDirection, paneId?: string): void;
  updateSplitRatio(tabId: string, splitId: string, ratio: number): void;
  toggleMaximizePane(tabId: string, paneId: string): void;
  toggleBroadcastMode(tabId: string): void;
  renameTab(tabId: string, title: string): void;
  /** Opens a new connection like the tab's. */
  duplicateTab(tabId: string): Promise<void>;
  /** Shows the session's one SFTP tab. Without a session, the active tab's or the first that has SFTP. */
  openSftpTab(sessionId?: string): void;
  switchSftpTabSession(tabId: string, sessionId: string): void;
  openTerminalForSession(sessionId: string): void;
}

export const tabsSlice: Slice<TabsSlice> = (set, get) => {
  const change = (tabId: string, how: (tab: TabRecord) => Partial<TabRecord>) =>
    set(({ tabs }) => ({ tabs: changeTab(tabs, tabId, how) }));
  const findTab = (tabId: string) => get().tabs.find(({ id }) => id === tabId);

  function defaultSftpSession(): string {
    const active = selectActiveTab(get());
    if (active?.primarySessionId && supportsSftp(active)) return active.primarySessionId;
    return Object.values(get().sessions).find(supportsSftp)?.sessionId ?? "";
  }

  return {
    tabs: [],
    activeTabId: null,

    setActiveTab(tabId) {
      set({ activeTabId: tabId });
      if (findTab(tabId)?.hasBell) change(tabId, () => ({ hasBell: false }));
    },

    markTabBell(tabId) {
      if (tabId !== get().activeTabId && !findTab(tabId)?.hasBell) change(tabId, () => ({ hasBell: true }));
    },

    setActivePane(tabId, paneId) {
      if (findTab(tabId)?.activePaneId !== paneId) change(tabId, () => ({ activePaneId: paneId }));
    },

    splitActivePane(direction, paneId) {
      const tab = selectActiveTab(get());
      if (!tab || !isTerminalTab(tab)) return;
      const leaves = listPaneLeaves(tab.root);
      const target = findPaneLeaf(tab.root, paneId) ?? findPaneLeaf(tab.root, tab.activePaneId) ?? leaves[0];
      const session = get().sessions[target.sessionId];
      const protocol = session?.protocol ?? tab.protocol;
      if (protocol === "serial") {
        toast.info("串口 (Serial) 为独占设备连接，无法在同一会话下分屏");
        return;
      }
      if (protocol === "telnet") {
        toast.info("Telnet 为单连接协议，已为您打开新会话标签");
        void get().duplicateTab(tab.id);
        return;
      }
      const leaf: PaneLeaf = {
        type: "leaf",
        paneId: makeUiId("pane"),
        sessionId: target.sessionId,
        kind: target.kind,
        title: `${session?.label ?? tab.title} · #${leaves.length + 1}`,
        status: "connected",
      };
      change(tab.id, ({ root }) => ({
        root: splitPaneLeaf(root, target.paneId, direction, leaf),
        activePaneId: leaf.paneId,
        maximizedPaneId: null,
      }));
    },

    updateSplitRatio: (tabId, splitId, ratio) =>
      change(tabId, ({ root }) => ({ root: setSplitRatioInTree(root, splitId, ratio) })),

    toggleMaximizePane: (tabId, paneId) =>
      change(tabId, (tab) => ({
        maximizedPaneId: tab.maximizedPaneId === paneId ? null : paneId,
        activePaneId: paneId,
      })),

    toggleBroadcastMode: (tabId) => change(tabId, (tab) => ({ broadcastMode: !tab.broadcastMode })),

    renameTab: (tabId, title) => change(tabId, (tab) => ({ title: title.trim() || tab.title })),

    async duplicateTab(tabId) {
      const tab = findTab(tabId);
      if (!tab) return;
      const { sessions, hosts, openDemoSession, openLocalSession, connectSavedHost, quickConnect } = get();
      if (tab.kind === "demo") return openDemoSession({ protocol: tab.protocol, title: `${tab.title} (副本)` });
      if (tab.kind === "local") return openLocalSession();
      const session = sessions[tab.primarySessionId];
      const host = hosts.find(({ id }) => id === session?.hostId);
      if (host) return connectSavedHost(host);
      if (session?.quickConnectReq) return quickConnect(session.quickConnectReq);
      toast.error("找不到原始连接配置，无法复制会话");
    },

    openSftpTab(sessionId = defaultSftpSession()) {
      const existing = get().tabs.find((tab) => !isTerminalTab(tab) && tab.primarySessionId === sessionId);
      if (existing) get().setActiveTab(existing.id);
      else set((state) => withTabOpened(state, makeSftpTab(sessionId, state.sessions[sessionId])));
    },

    switchSftpTabSession(tabId, sessionId) {
      const session = get().sessions[sessionId];
      change(tabId, (tab) => {
        if (isTerminalTab(tab)) return {};
        const { kind, colorTag } = session ?? tab;
        return { primarySessionId: sessionId, kind, colorTag, title: sftpTabTitle(session) };
      });
    },

    openTerminalForSession(sessionId) {
      const { tabs, sessions, setActiveTab } = get();
      const existing = tabs.find((tab) => isTerminalTab(tab) && sessionsOfTab(tab).includes(sessionId));
      if (existing) setActiveTab(existing.id);
      else if (sessions[sessionId]) set((state) => withTabOpened(state, makeTerminalTab(sessions[sessionId])));
    },
  };
};
