import { toast } from "sonner";
import { backend, type HostInput, type HostView, type KnownHostRecord, type TcpProbeResult } from "@/platform";
import { toastError } from "@/ui/feedback";
import { upsertById } from "../collections";
import { keepOldValues } from "../quietly";
import type { Slice } from "../state";

export interface HostsSlice {
  hosts: HostView[];
  knownHosts: KnownHostRecord[];
  /** The last reachability result by host id. */
  hostProbes: Record<string, TcpProbeResult>;
  probingHosts: boolean;
  loadHosts(): Promise<void>;
  refreshHostsFromBackend(): Promise<void>;
  saveHost(input: HostInput): Promise<void>;
  removeHost(hostId: string): Promise<void>;
  cloneHost(host: HostView): Promise<void>;
  /** Without ids, every saved host is probed. */
  probeAllHosts(hostIds?: string[]): Promise<void>;
  loadKnownHosts(): Promise<void>;
  removeKnownHost(host: string, port: number): Promise<void>;
}

/** A new host with the same settings. A view carries no secrets, so none are copied. */
function copyOf(host: HostView): HostInput {
  return {
    ...host,
    id: null,
    name: `${host.name} (副本)`,
    loginTriggers: host.loginTriggers.map((trigger) => ({ ...trigger, id: "" })),
  };
}

export const hostsSlice: Slice<HostsSlice> = (set, get) => {
  async function upsert(input: HostInput) {
    const saved = await backend.upsertHost(input);
    set(({ hosts }) => ({ hosts: upsertById(hosts, saved) }));
    return saved;
  }

  return {
    hosts: [],
    knownHosts: [],
    hostProbes: {},
    probingHosts: false,

    loadHosts: async () => set({ hosts: await backend.listHosts() }),
    refreshHostsFromBackend: () => get().loadHosts().catch(keepOldValues),

    async saveHost(input) {
      const saved = await upsert(input);
      get().closeHostModal();
      toast.success(`已保存主机 ${saved.name}`);
    },

    async removeHost(hostId) {
      await backend.deleteHost(hostId);
      set(({ hosts }) => ({ hosts: hosts.filter(({ id }) => id !== hostId) }));
      toast.success("已删除主机配置");
    },

    async cloneHost(host) {
      const saved = await upsert(copyOf(host));
      toast.success(`已克隆主机「${saved.name}」`);
    },

    async probeAllHosts(hostIds) {
      if (get().probingHosts) return;
      set({ probingHosts: true });
      try {
        const results = await backend.probeHostsTcp(hostIds, 2000);
        const byHost = Object.fromEntries(results.map((result) => [result.hostId, result]));
        set(({ hostProbes }) => ({ hostProbes: { ...hostProbes, ...byHost } }));
        const online = results.filter((result) => result.reachable).length;
        toast.success(`TCP 连通探测完成：${online}/${results.length} 台主机在线`);
      } catch (error) {
        toastError("探测失败", error);
      } finally {
        set({ probingHosts: false });
      }
    },

    loadKnownHosts: async () => set({ knownHosts: await backend.listKnownHosts() }),

    async removeKnownHost(host, port) {
      await backend.removeKnownHost(host, port);
      set(({ knownHosts }) => ({ knownHosts: knownHosts.filter((key) => key.host !== host || key.port !== port) }));
      toast.success(`已吊销主机密钥 ${host}:${port}`);
    },
  };
};
