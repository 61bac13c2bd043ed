import { toast } from "sonner";
import { serialQueue } from "@/lib/serial-queue";
import { backend, type ConnectResult, type HostProtocol, type HostView, type QuickConnectRequest } from "@/platform";
import { reportAs } from "@/ui/feedback";
import { keepOldValues } from "../quietly";
import {
  type ConnectionTarget,
  defaultSessionColor,
  describeTarget,
  listedSession,
  makeDemoSession,
  makeLocalSession,
  protocolOf,
} from "../session-records";
import type { Slice } from "../state";
import { makeTerminalTab, type SessionRecord, supportsSftp, terminalLeaves, withTabOpened } from "../tab-model";

/** The connecting flows. Each reports its own outcome and ends by opening a tab. */
export interface SessionsSlice {
  sessions: Record<string, SessionRecord>;
  connectSavedHost(host: HostView): Promise<void>;
  /** `members` are the hosts listed under that heading, where a filter makes them differ from the saved group. */
  connectHostGroup(group: string, members?: HostView[]): Promise<void>;
  quickConnect(request: QuickConnectRequest): Promise<void>;
  openDemoSession(options?: { protocol?: HostProtocol; title?: string; hostLabel?: string }): void;
  /** The shell itself is started by the pane. */
  openLocalSession(shell?: string, title?: string): void;
  openSftpWindow(sessionId?: string): Promise<void>;
  /** Brings the SSH sessions in line with the back end's list. This is how a second window learns of them. */
  syncActiveBackendSessions(): Promise<void>;
}

type SessionOrigin = Pick<SessionRecord, "label" | "colorTag" | "hostId" | "quickConnectReq">;

export const sessionsSlice: Slice<SessionsSlice> = (set, get) => {
  const syncInTurn = serialQueue();

  function openSession(session: SessionRecord, tab = makeTerminalTab(session)) {
    const sidebarView = supportsSftp(session) ? "sftp" : "hosts";
    set((state) => ({
      ...withTabOpened(state, tab),
      sessions: { ...state.sessions, [session.sessionId]: session },
      sidebarView: session.kind === "local" ? state.sidebarView : sidebarView,
    }));
  }

  async function connect(
    progress: string,
    attempt: Promise<ConnectResult>,
    target: ConnectionTarget,
    origin: SessionOrigin,
  ) {
    const id = toast.loading(progress);
    try {
      const { sessionId, homeDir } = await attempt;
      const session: SessionRecord = {
        ...origin,
        sessionId,
        kind: "ssh",
        protocol: protocolOf(target),
        encoding: target.encoding || "utf-8",
        hostLabel: describeTarget(target),
        homeDir,
        status: "connected",
      };
      openSession(session);
      toast.success(`已连接 ${session.label}`, { id });
      await get().startAutoTunnels(session);
    } catch (error) {
      toast.error(`连接失败: ${error}`, { id });
    }
  }

  async function sync() {
    // The list says nothing about telnet and serial sessions, nor about one that connects while it is on its way.
    const candidates = Object.values(get().sessions).filter(
      ({ kind, protocol }) => kind === "ssh" && protocol === "ssh",
    );
    const listed = await backend.listActiveSshSessions();
    const sessions = { ...get().sessions };
    const leaves = get().tabs.flatMap(terminalLeaves);
    for (const { sessionId } of candidates) {
      if (!sessions[sessionId] || listed.some((info) => info.sessionId === sessionId)) continue;
      if (leaves.some((leaf) => leaf.sessionId === sessionId)) {
        sessions[sessionId] = { ...sessions[sessionId], status: "disconnected" };
      } else {
        delete sessions[sessionId];
      }
    }
    for (const info of listed) sessions[info.sessionId] = listedSession(info, sessions[info.sessionId]);
    set({ sessions });
  }

  return {
    sessions: {},

    async connectSavedHost(host) {
      const { openDemoSession } = get();
      if (host.id === "demo-host-template") return openDemoSession();
      if (host.id === "demo-telnet-template") {
        return openDemoSession({ protocol: "telnet", title: host.name, hostLabel: `${host.host}:${host.port}` });
      }
      const protocol = protocolOf(host);
      const progress =
        protocol === "serial"
          ? `正在打开串口 ${describeTarget(host)} baud...`
          : `正在通过 ${protocol.toUpperCase()} 连接 ${describeTarget(host)}...`;
      const origin = { label: host.name, colorTag: host.colorTag || defaultSessionColor, hostId: host.id };
      await connect(progress, backend.connectHost(host.id), host, origin);
    },

    async connectHostGroup(group, members = get().hosts.filter((host) => (host.group || "Default") === group)) {
      if (members.length === 0) toast.info(`分组「${group}」暂无主机`);
      else toast.info(`正在批量连接分组「${group}」(${members.length} 台)...`);
      for (const host of members) await get().connectSavedHost(host);
    },

    async quickConnect(request) {
      const serial = request.protocol === "serial";
      const label = serial || !request.username ? request.host : `${request.username}@${request.host}`;
      const progress = `${serial ? "正在打开串口" : "正在连接"} ${describeTarget(request)}...`;
      const origin = { label, colorTag: defaultSessionColor, quickConnectReq: request };
      await connect(progress, backend.quickConnect(request), request, origin);
    },

    openDemoSession({ protocol = "ssh", title, hostLabel } = {}) {
      const session = makeDemoSession(protocol, hostLabel);
      if (protocol === "telnet") {
        openSession(session, makeTerminalTab(session, title ?? "Core Switch 01 (Telnet)", "telnet://10.0.4.25"));
        toast.success("已启动 Telnet 演示会话 (RFC 854/1073)");
      } else {
        openSession(session, makeTerminalTab(session, title ?? "Demo Prod 01", "ops@demo-prod-01"));
        toast.success("已启动交互式演示服务器 (SFTP + 监控 + 终端就绪)");
      }
    },

    openLocalSession: (shell, title) => openSession(makeLocalSession(shell, title, get().localDirPath || "~")),

    openSftpWindow: (sessionId) =>
      backend.openSftpWindow(sessionId).then((answer) => {
        if (answer !== "fallback-tab") return;
        get().openSftpTab(sessionId);
        toast.info("当前设备为单窗口模式，已在新标签页打开 SFTP 双栏工作区");
      }, reportAs("打开独立 SFTP 窗口失败")),

    syncActiveBackendSessions: () => syncInTurn(sync).catch(keepOldValues),
  };
};
