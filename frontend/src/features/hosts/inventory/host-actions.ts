/** What can be done with saved hosts from the inventory. Each action reports its own outcome. */
import { Columns2, Copy, FileCode, FileDown, Pencil, Play, Trash2 } from "lucide-react";
import { toast } from "sonner";
import { backend, type HostView } from "@/platform";
import { appStore, supportsSftp } from "@/store";
import { attempt, confirmDialog, copyWithToast, type MenuFrame, type MenuItem } from "@/ui";
import { exportXshFile } from "../host-files";
import { isSshHost } from "./host-filter";

const store = appStore.getState;

export function hostAddress({ protocol, username, host, port, serialBaud }: HostView): string {
  if (protocol === "serial") return `${host} @ ${serialBaud || 115_200} bps`;
  return protocol === "telnet" ? `telnet://${host}:${port}` : `${username}@${host}:${port}`;
}

export const connectHost = (host: HostView) => store().connectSavedHost(host);
export const editHost = (host: HostView) => store().openHostModal(host);
export const cloneHost = (host: HostView) => attempt("克隆主机失败", () => store().cloneHost(host));

export async function deleteHost(host: HostView) {
  const question = {
    title: `确认删除主机「${host.name}」？`,
    message: `${host.username}@${host.host}:${host.port}`,
    confirmLabel: "确认删除",
    danger: true,
  };
  if (await confirmDialog(question)) await attempt("删除主机失败", () => store().removeHost(host.id));
}

async function connectWithSftp(host: HostView) {
  const before = store().sessions;
  await connectHost(host);
  const opened = Object.values(store().sessions).find(
    (session) => !(session.sessionId in before) && supportsSftp(session),
  );
  if (opened) store().openSftpTab(opened.sessionId);
}

export function copySshConfig(hosts: HostView[], success: string, failure: string) {
  return copyWithToast(backend.exportSshConfig({ hostIds: hosts.map(({ id }) => id) }), success, failure);
}

/** Opens the batch dialog on the SSH hosts among `hosts`, or says `whenNone`. */
export function runBatchOn(hosts: HostView[], whenNone: string) {
  const ids = hosts.filter(isSshHost).map(({ id }) => id);
  if (ids.length > 0) store().setBatchModalOpen(true, ids);
  else toast.info(whenNone);
}

export const hostMenuFrame: MenuFrame = { width: 196, room: { right: 205, bottom: 280 } };

export function hostMenu(host: HostView): MenuItem[] {
  // A separator in the name would send the save dialog to another folder.
  const fileStem = (host.name || host.host).replace(/[/\\]/g, "_");
  return [
    { label: "连接主机", icon: Play, onSelect: () => connectHost(host) },
    isSshHost(host) && { label: "连接并打开 SFTP 双栏", icon: Columns2, onSelect: () => connectWithSftp(host) },
    { label: "编辑连接", icon: Pencil, onSelect: () => editHost(host) },
    { label: "克隆副本", icon: Copy, onSelect: () => cloneHost(host) },
    {
      label: "复制 OpenSSH 配置",
      icon: FileCode,
      onSelect: () => copySshConfig([host], `已复制「${host.name}」OpenSSH 配置`, "导出失败"),
    },
    { label: "导出为 .xsh 会话", icon: FileDown, onSelect: () => exportXshFile(host.id, fileStem, "已导出 .xsh") },
    "separator",
    { label: "删除主机", icon: Trash2, danger: true, onSelect: () => deleteHost(host) },
  ];
}
