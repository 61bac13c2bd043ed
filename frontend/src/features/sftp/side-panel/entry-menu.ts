import {
  Archive,
  ArchiveRestore,
  Clock,
  Copy,
  Download,
  FilePen,
  Pencil,
  Shield,
  Terminal,
  Trash2,
} from "lucide-react";
import { formatUnixTime } from "@/lib/format";
import { remoteParentPath } from "@/lib/paths";
import type { SftpEntry } from "@/platform";
import type { SessionRecord } from "@/store";
import type { MenuItem } from "@/ui";
import { folderOf, openChmod } from "../remote-actions";
import { isArchiveName, packCommand, unpackCommand } from "../shell-commands";
import type { NameRequest, PanelActions } from "./panel-actions";

export function entryMenu(
  entry: SftpEntry,
  session: SessionRecord,
  actions: PanelActions,
  askName: (request: NameRequest) => void,
): MenuItem[] {
  const { name, path, isDir } = entry;
  const runHere = (label: string, command: string) => () => actions.runTool(label, command, remoteParentPath(path));
  return [
    {
      label: "下载到本地",
      icon: Download,
      onSelect: () => actions.download(entry, (folder) => `已加入下载队列 → ${folder}`),
    },
    !isDir && { label: "在线编辑文件", icon: FilePen, onSelect: () => actions.edit(path) },
    { label: "重命名", icon: Pencil, onSelect: () => askName({ mode: "rename", path, initial: name }) },
    { label: `权限修改 (${entry.permissionsOctal})`, icon: Shield, onSelect: () => openChmod(session, entry) },
    { label: "在终端中 cd 至此", icon: Terminal, onSelect: () => actions.cd(folderOf(entry)) },
    { label: "复制远端路径", icon: Copy, onSelect: () => actions.copyPath(path) },
    { label: "打包 .tar.gz", icon: Archive, onSelect: runHere(`打包 ${name}.tar.gz`, packCommand(entry)) },
    !isDir &&
      isArchiveName(name) && {
        label: "解压归档",
        icon: ArchiveRestore,
        onSelect: runHere(`解压 ${name}`, unpackCommand(entry)),
      },
    { label: `修改于 ${formatUnixTime(entry.modifiedTs)}`, icon: Clock, disabled: true, onSelect() {} },
    "separator",
    { label: "删除", icon: Trash2, danger: true, onSelect: () => actions.remove(entry) },
  ];
}
