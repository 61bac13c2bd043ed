import type { HostProtocol, QuickConnectRequest, SessionKind } from "@/platform";
import { findPaneLeaf, listPaneLeaves, type PaneLeaf, type PaneNode } from "./pane-tree";
import { makeUiId } from "./ui-id";

export interface SessionRecord {
  sessionId: string;
  /** "ssh" stands for every session of the back end, telnet and serial included. */
  kind: SessionKind;
  protocol?: HostProtocol;
  encoding?: string;
  label: string;
  /** The connection as the status bar shows it. */
  hostLabel: string;
  hostId?: string;
  /** Kept so that a one-off connection can be made again. */
  quickConnectReq?: QuickConnectRequest;
  localShell?: string;
  colorTag: string;
  homeDir: string;
  status: "connected" | "disconnected";
}

export interface TabRecord {
  id: string;
  title: string;
  colorTag: string;
  kind: SessionKind;
  protocol?: HostProtocol;
  /** An SFTP tab shows the two-pane file view; its single leaf is never a terminal. */
  viewMode?: "terminal" | "sftp";
  /** The session the tab stands for; empty for an SFTP tab without one. */
  primarySessionId: string;
  root: PaneNode;
  activePaneId: string;
  maximizedPaneId: string | null;
  /** Input to one pane goes to every pane of the tab. */
  broadcastMode: boolean;
  hasBell?: boolean;
}

export function isTerminalTab(tab: TabRecord): boolean {
  return tab.viewMode !== "sftp";
}

/** The tab's terminal panes: none for an SFTP tab. */
export function terminalLeaves(tab: TabRecord): PaneLeaf[] {
  return isTerminalTab(tab) ? listPaneLeaves(tab.root) : [];
}

export function supportsSftp({ kind, protocol }: Pick<SessionRecord, "kind" | "protocol">): boolean {
  return kind !== "local" && protocol !== "telnet" && protocol !== "serial";
}

export const usableSessions = ({ sessions }: { sessions: Record<string, SessionRecord> }) =>
  Object.values(sessions).filter(supportsSftp);

/** The session an SFTP workspace shows: the one it was opened for while that can serve files, else the first that can. */
export function shownSftpSession(state: { sessions: Record<string, SessionRecord> }, wantedId: string) {
  const wanted = state.sessions[wantedId];
  return wanted && supportsSftp(wanted) ? wanted : usableSessions(state).at(0);
}

export function selectActiveTab(state: { tabs: TabRecord[]; activeTabId: string | null }): TabRecord | undefined {
  return state.tabs.find((tab) => tab.id === state.activeTabId);
}

/** The session of the active pane, or of the active SFTP tab. */
export function selectActiveSession(state: {
  tabs: TabRecord[];
  activeTabId: string | null;
  sessions: Record<string, SessionRecord>;
}): SessionRecord | undefined {
  const tab = selectActiveTab(state);
  if (!tab) return undefined;
  const leaf = terminalLeaves(tab).find(({ paneId }) => paneId === tab.activePaneId);
  return state.sessions[leaf?.sessionId ?? ""] ?? state.sessions[tab.primarySessionId];
}

export function locatePane(tabs: TabRecord[], paneId: string): { tab: TabRecord; leaf: PaneLeaf } | undefined {
  for (const tab of tabs.filter(isTerminalTab)) {
    const leaf = findPaneLeaf(tab.root, paneId);
    if (leaf) return { tab, leaf };
  }
  return undefined;
}

export function sessionsOfTab(tab: TabRecord): string[] {
  const ids = [tab.primarySessionId, ...terminalLeaves(tab).map((leaf) => leaf.sessionId)];
  return [...new Set(ids)].filter(Boolean);
}

export function isSessionInUse(tabs: TabRecord[], sessionId: string): boolean {
  return tabs.some((tab) => sessionsOfTab(tab).includes(sessionId));
}

export function changeTab(
  tabs: TabRecord[],
  tabId: string,
  change: (tab: TabRecord) => Partial<TabRecord>,
): TabRecord[] {
  return tabs.map((tab) => (tab.id === tabId ? { ...tab, ...change(tab) } : tab));
}

export function makeTerminalTab(session: SessionRecord, title = session.label, paneName = session.label): TabRecord {
  const { sessionId, kind, protocol, colorTag, status } = session;
  const paneId = makeUiId("pane");
  return {
    id: makeUiId("tab"),
    title,
    colorTag,
    kind,
    protocol,
    primarySessionId: sessionId,
    root: { type: "leaf", paneId, sessionId, kind, title: `${paneName} · #1`, status },
    activePaneId: paneId,
    maximizedPaneId: null,
    broadcastMode: false,
  };
}

export function sftpTabTitle(session: SessionRecord | undefined): string {
  return session ? `SFTP · ${session.label}` : "SFTP 双栏文件传输";
}

export function makeSftpTab(
  sessionId: string,
  session: SessionRecord | undefined,
  { id = makeUiId("sftp"), paneId = makeUiId("sftp-pane"), kind = session?.kind ?? "demo" } = {},
): TabRecord {
  return {
    id,
    title: sftpTabTitle(session),
    colorTag: session?.colorTag ?? "#0284C7",
    kind,
    protocol: "ssh",
    viewMode: "sftp",
    primarySessionId: sessionId,
    root: { type: "leaf", paneId, sessionId, kind, title: "SFTP", status: session?.status ?? "connected" },
    activePaneId: paneId,
    maximizedPaneId: null,
    broadcastMode: false,
  };
}

/** The store update that adds a tab at the end and shows it. */
export function withTabOpened(state: { tabs: TabRecord[] }, tab: TabRecord) {
  return { tabs: [...state.tabs, tab], activeTabId: tab.id };
}
