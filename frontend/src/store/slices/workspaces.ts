import { toast } from "sonner";
import { reportAs } from "@/ui/feedback";
import type { Slice } from "../state";
import { isTerminalTab } from "../tab-model";
import { makeUiId } from "../ui-id";

/** Snapshots of which saved hosts are open. They are kept in the settings. */
export interface WorkspacesSlice {
  saveCurrentWorkspace(name: string, description?: string): Promise<void>;
  launchWorkspace(workspaceId: string): Promise<void>;
  deleteWorkspace(workspaceId: string): Promise<void>;
}

export const workspacesSlice: Slice<WorkspacesSlice> = (_set, get) => ({
  async saveCurrentWorkspace(rawName, description = "") {
    const name = rawName.trim();
    if (!name) return;
    const { tabs, sessions, updateSettings } = get();
    const openHosts = tabs.filter(isTerminalTab).flatMap((tab) => sessions[tab.primarySessionId]?.hostId ?? []);
    if (openHosts.length === 0) {
      toast.warning("当前未打开已保存的主机连接，请先连接至少一台主机后再保存工作区快照");
      return;
    }
    const profile = {
      id: makeUiId("ws"),
      name,
      description: description.trim(),
      hostIds: [...new Set(openHosts)],
      openSftp: !tabs.every(isTerminalTab),
      createdAt: Math.floor(Date.now() / 1000),
    };
    await updateSettings(({ workspaces }) => ({
      workspaces: [profile, ...workspaces.filter((other) => other.name !== name)],
    })).then(
      () => toast.success(`已保存工作区快照「${name}」(${profile.hostIds.length} 台主机)`),
      reportAs("保存设置失败"),
    );
  },

  async launchWorkspace(workspaceId) {
    const { settings, hosts, connectSavedHost, openSftpTab } = get();
    const profile = settings.workspaces.find(({ id }) => id === workspaceId);
    if (!profile) return;
    const members = profile.hostIds.flatMap((hostId) => hosts.find(({ id }) => id === hostId) ?? []);
    if (members.length === 0) {
      toast.warning(`工作区「${profile.name}」内的主机已不存在`);
      return;
    }
    toast.info(`正在启动工作区「${profile.name}」(${members.length} 台主机)...`);
    await Promise.allSettled(members.map(connectSavedHost));
    if (profile.openSftp) openSftpTab();
  },

  async deleteWorkspace(workspaceId) {
    await get()
      .updateSettings(({ workspaces }) => ({ workspaces: workspaces.filter(({ id }) => id !== workspaceId) }))
      .then(() => toast.info("已删除工作区快照"), reportAs("保存设置失败"));
  },
});
