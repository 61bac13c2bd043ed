import { toast } from "sonner";
import { backend, type ConnectResult } from "@/platform";
import { paneIo } from "../pane-io";
import { type PaneLeaf, type PaneStatus, setLeafStatus, updateLeafSession } from "../pane-tree";
import type { Slice } from "../state";
import { changeTab, isTerminalTab, locatePane, type SessionRecord, terminalLeaves } from "../tab-model";
import { disconnectQuietly, withoutSessions } from "./closing";

const autoReconnectDelaysMs = [2000, 4000, 8000];

export interface ReconnectSlice {
  reconnectPane(tabId: string, paneId: string, automatic?: boolean): Promise<void>;
  /** The back end reports that the pane has ended. With `autoReconnect` on, this schedules an attempt. */
  markPaneClosed(paneId: string, reason?: string | null): void;
  /** Marks the pane, and its session once it has no other live pane. */
  markPaneDisconnected(paneId: string): void;
  /** Drops the pane's pending attempt and its count of attempts. */
  cancelAutoReconnect(paneId: string): void;
}

function connectAgain({ hostId, quickConnectReq }: SessionRecord): Promise<ConnectResult> {
  if (hostId) return backend.connectHost(hostId);
  if (quickConnectReq) return backend.quickConnect(quickConnectReq);
  throw new Error("缺少主机连接凭证信息，请重新发起连接");
}

export const reconnectSlice: Slice<ReconnectSlice> = (set, get) => {
  /** By pane, the latest automatic attempt since the last success or manual reconnection. */
  const attempts = new Map<string, { count: number; timer: ReturnType<typeof setTimeout> }>();
  const locate = (paneId: string) => locatePane(get().tabs, paneId);

  function setStatus(paneId: string, status: PaneStatus) {
    const tabId = locate(paneId)?.tab.id;
    if (tabId)
      set({ tabs: changeTab(get().tabs, tabId, ({ root }) => ({ root: setLeafStatus(root, paneId, status) })) });
  }

  function scheduleAttempt(paneId: string) {
    const count = (attempts.get(paneId)?.count ?? 0) + 1;
    get().cancelAutoReconnect(paneId);
    const wanted = () => get().settings.autoReconnect && locate(paneId)?.leaf.status === "disconnected";
    if (!wanted() || locate(paneId)?.leaf.kind !== "ssh" || count > autoReconnectDelaysMs.length) return;
    const attempt = () => {
      const tab = locate(paneId)?.tab;
      if (!tab || !wanted()) return get().cancelAutoReconnect(paneId);
      toast.info(`检测到连接断开，正在第 ${count}/${autoReconnectDelaysMs.length} 次自动重连...`);
      void get().reconnectPane(tab.id, paneId, true);
    };
    attempts.set(paneId, { count, timer: setTimeout(attempt, autoReconnectDelaysMs[count - 1]) });
  }

  /** Puts the pane on a connected session, which makes its view open a shell. False when the pane is gone. */
  function attach(paneId: string, session: SessionRecord): boolean {
    const found = locate(paneId);
    if (!found) return false;
    const { sessionId } = session;
    get().cancelAutoReconnect(paneId);
    set(({ sessions, tabs }) => ({
      sessions: { ...sessions, [sessionId]: { ...session, status: "connected" } },
      tabs: changeTab(tabs, found.tab.id, ({ root, primarySessionId }) => ({
        root: updateLeafSession(root, paneId, sessionId),
        primarySessionId: primarySessionId === found.leaf.sessionId ? sessionId : primarySessionId,
      })),
    }));
    return true;
  }

  function isShared({ paneId, sessionId }: PaneLeaf): boolean {
    return get().tabs.some((tab) =>
      isTerminalTab(tab)
        ? terminalLeaves(tab).some((leaf) => leaf.sessionId === sessionId && leaf.paneId !== paneId)
        : tab.primarySessionId === sessionId,
    );
  }

  async function moveToNewSession(leaf: PaneLeaf, old: SessionRecord): Promise<SessionRecord | undefined> {
    // The old session goes first: its automatic tunnels hold the ports that the new one's need.
    if (!isShared(leaf)) await disconnectQuietly(old.sessionId);
    const { sessionId, homeDir } = await connectAgain(old);
    const session = { ...old, sessionId, homeDir: homeDir || old.homeDir };
    if (!attach(leaf.paneId, session)) {
      await disconnectQuietly(sessionId);
      return undefined;
    }
    if (sessionId !== old.sessionId && !isShared(leaf)) {
      set((state) => withoutSessions(state, [old.sessionId]));
      // Its other panes may have left it while this one was connecting.
      await disconnectQuietly(old.sessionId);
    }
    return session;
  }

  async function reconnectRemote(leaf: PaneLeaf, old: SessionRecord, automatic: boolean) {
    const id = toast.loading(`正在重连 ${old.hostLabel}...`);
    try {
      const session = await moveToNewSession(leaf, old);
      if (!session) return void toast.dismiss(id);
      toast.success(`已重新连接 ${session.label}`, { id });
      await get().startAutoTunnels(session);
    } catch (error) {
      get().markPaneDisconnected(leaf.paneId);
      toast.error(`重连失败: ${error}`, { id });
      if (automatic) scheduleAttempt(leaf.paneId);
    }
  }

  return {
    async reconnectPane(tabId, paneId, automatic = false) {
      const found = locate(paneId);
      if (found?.tab.id !== tabId || found.leaf.status === "connecting") return;
      if (!automatic) get().cancelAutoReconnect(paneId);
      const { leaf } = found;
      const session = get().sessions[leaf.sessionId];
      if (!session) {
        toast.error("找不到会话连接信息，请从左侧主机列表重新连接");
        return;
      }
      if (leaf.kind !== "demo") {
        setStatus(paneId, "connecting");
        await paneIo().retire(paneId);
      }
      if (leaf.kind === "ssh") await reconnectRemote(leaf, session, automatic);
      else if (attach(paneId, session))
        toast.success(leaf.kind === "demo" ? "演示终端已重新连接" : "本地终端已重新连接");
    },

    markPaneClosed(paneId, reason) {
      paneIo().markEnded(paneId);
      // While a pane is reconnecting, the end reported is that of the shell being replaced.
      if (locate(paneId)?.leaf.status === "connecting") return;
      paneIo().noticeEnded(paneId, reason);
      get().markPaneDisconnected(paneId);
      scheduleAttempt(paneId);
    },

    markPaneDisconnected(paneId) {
      setStatus(paneId, "disconnected");
      const { tabs, sessions } = get();
      const session = sessions[locate(paneId)?.leaf.sessionId ?? ""];
      if (!session) return;
      const leaves = tabs.flatMap(terminalLeaves).filter((leaf) => leaf.sessionId === session.sessionId);
      if (leaves.every((leaf) => leaf.status === "disconnected")) {
        set({ sessions: { ...sessions, [session.sessionId]: { ...session, status: "disconnected" } } });
      }
    },

    cancelAutoReconnect(paneId) {
      clearTimeout(attempts.get(paneId)?.timer);
      attempts.delete(paneId);
    },
  };
};
