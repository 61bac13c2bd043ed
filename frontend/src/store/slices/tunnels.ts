import { toast } from "sonner";
import { backend, type CreateTunnelRequest, isDesktopShell, type TunnelInfo } from "@/platform";
import { reportAs, toastError } from "@/ui/feedback";
import { upsertById } from "../collections";
import { keepOldValues } from "../quietly";
import type { Slice } from "../state";
import type { SessionRecord } from "../tab-model";

export interface TunnelsSlice {
  tunnels: TunnelInfo[];
  /** Without a session, the tunnels of all sessions. */
  refreshTunnels(sessionId?: string | null): Promise<void>;
  /** Resolves with null after reporting a failure. */
  createTunnel(request: CreateTunnelRequest): Promise<TunnelInfo | null>;
  stopTunnel(tunnelId: string): Promise<void>;
  upsertTunnelUpdate(tunnel: TunnelInfo): void;
  /** Sees to the automatic tunnels of a session that has just connected. */
  startAutoTunnels(session: SessionRecord): Promise<void>;
}

function startedText({ kind, localHost, localPort, remoteHost, remotePort }: TunnelInfo): string {
  const local = `${localHost}:${localPort}`;
  const remote = `${remoteHost}:${remotePort}`;
  if (kind === "dynamic") return `已启动 SOCKS5 动态代理 (-D) ${local}`;
  return kind === "remote" ? `已启动远程转发 (-R) ${remote} → ${local}` : `已启动本地转发 (-L) ${local} → ${remote}`;
}

export const tunnelsSlice: Slice<TunnelsSlice> = (set, get) => ({
  tunnels: [],

  refreshTunnels: (sessionId = null) =>
    backend.listTunnels(sessionId).then((listed) => {
      const others = sessionId ? get().tunnels.filter((tunnel) => tunnel.sessionId !== sessionId) : [];
      set({ tunnels: [...others, ...listed] });
    }, keepOldValues),

  async createTunnel(request) {
    try {
      const tunnel = await backend.createTunnel(request);
      get().upsertTunnelUpdate(tunnel);
      toast.success(startedText(tunnel));
      return tunnel;
    } catch (error) {
      toastError("创建端口转发失败", error);
      return null;
    }
  },

  stopTunnel: (tunnelId) =>
    backend.stopTunnel(tunnelId).then(() => {
      const tunnel = get().tunnels.find(({ id }) => id === tunnelId);
      if (tunnel) get().upsertTunnelUpdate({ ...tunnel, status: "stopped", activeConnections: 0 });
      toast.success("端口转发已停止");
    }, reportAs("停止转发失败")),

  upsertTunnelUpdate: (tunnel) => set(({ tunnels }) => ({ tunnels: upsertById(tunnels, tunnel, "start") })),

  async startAutoTunnels({ sessionId, protocol, hostId }) {
    if (protocol !== "ssh" || !hostId) return;
    // The desktop's core has started them as part of connecting.
    if (isDesktopShell()) return get().refreshTunnels(sessionId);
    const rules = get().hosts.find(({ id }) => id === hostId)?.autoTunnels ?? [];
    for (const { enabled, name, kind, localHost, localPort, remoteHost, remotePort } of rules) {
      if (enabled) await get().createTunnel({ sessionId, name, kind, localHost, localPort, remoteHost, remotePort });
    }
  },
});
