import {
  Archive,
  ArchiveRestore,
  Copy,
  Download,
  FilePen,
  FilePlus,
  FolderPlus,
  Hash,
  Pencil,
  ScrollText,
  Server,
  Shield,
  Terminal,
  Trash2,
} from "lucide-react";
import { useRef, useState } from "react";
import type { SftpEntry } from "@/platform";
import type { SessionRecord } from "@/store";
import { type Column, copyWithToast, IconButton, type MenuItem } from "@/ui";
import { dragSource, dropFolder, useDropZone, useNativeDrop } from "../drag-and-drop";
import { folderOf, openChmod } from "../remote-actions";
import { isArchiveName } from "../shell-commands";
import { ChecksumDialog } from "./checksum-dialog";
import { FilePane } from "./file-pane";
import type { Difference } from "./listing";
import { remoteOperations } from "./remote-operations";
import { download, localDragType, remoteDragType, upload } from "./transfer-actions";
import type { Pane } from "./use-pane";

const texts = {
  places: "常用目录书签...",
  refresh: "刷新远程目录 (F5)",
  remove: "删除选中远端条目 (Delete)",
  filter: "过滤远端...",
  path: "远端路径",
  mkdir: "新建目录:",
};

const columns: Column<SftpEntry>[] = [
  {
    header: "权限",
    sortKey: "type",
    width: 54,
    mono: true,
    cell: (entry) => <span title={entry.permissionsStr}>{entry.permissionsOctal}</span>,
  },
  { header: "所有者", width: 60, cell: ({ owner, group }) => <span title={`${owner}:${group}`}>{owner}</span> },
];

function placesOf({ homeDir }: SessionRecord) {
  return [
    ...(homeDir ? [{ value: "~/", label: `~ (${homeDir})` }] : []),
    { value: "/", label: "/ (根目录)" },
    ...["/etc", "/var/log", "/opt", "/tmp"].map((value) => ({ value, label: value })),
  ];
}

interface RemotePaneProps {
  session: SessionRecord;
  standalone: boolean;
  pane: Pane<SftpEntry>;
  differences: ReadonlyMap<string, Difference>;
  navigate: (path: string) => unknown;
}

export function RemotePane({ session, standalone, pane, differences, navigate }: RemotePaneProps) {
  const ref = useRef<HTMLElement>(null);
  const [checked, check] = useState<SftpEntry | null>(null);
  const operations = remoteOperations(session, pane, standalone);
  const nativeHover = useNativeDrop(ref, (paths, folder) => upload(session, paths, folder));
  const zone = useDropZone({
    [localDragType]: (data, folder) => upload(session, JSON.parse(data.getData(localDragType)), folder),
  });
  const hover = nativeHover ?? zone.hover;
  const { only } = pane;
  const newFolder = () => pane.askName({ mode: "mkdir" });
  const newFile = () => pane.askName({ mode: "mkfile" });

  function menuOf(entry: SftpEntry): MenuItem[] {
    const isFile = !entry.isDir;
    return [
      { label: "下载到本地目录", icon: Download, onSelect: () => download(session, pane.groupOf(entry)) },
      isFile && { label: "在线文本编辑", icon: FilePen, onSelect: () => operations.edit(entry) },
      { label: "权限 (Chmod)", icon: Shield, onSelect: () => openChmod(session, entry) },
      { label: "在终端中进入此目录", icon: Terminal, onSelect: () => operations.cd(folderOf(entry)) },
      isFile && { label: "实时追踪日志 (tail -f)", icon: ScrollText, onSelect: () => operations.tail(entry) },
      isFile && { label: "校验和 (SHA-256 / MD5)", icon: Hash, onSelect: () => check(entry) },
      entry.isDir && { label: "远程打包 (.tar.gz)", icon: Archive, onSelect: () => operations.pack(entry) },
      isFile &&
        isArchiveName(entry.name) && {
          label: "远程解压到当前目录",
          icon: ArchiveRestore,
          onSelect: () => operations.unpack(entry),
        },
      { label: "新建远程文件夹", icon: FolderPlus, onSelect: newFolder },
      { label: "新建空文件", icon: FilePlus, onSelect: newFile },
      { label: "重命名", icon: Pencil, onSelect: () => pane.askName({ mode: "rename", entry }) },
      { label: "复制远程路径", icon: Copy, onSelect: () => copyWithToast(entry.path, "已复制远程路径") },
      "separator",
      { label: "删除", icon: Trash2, danger: true, onSelect: () => operations.remove(pane.groupOf(entry)) },
    ];
  }

  const buttons = (
    <>
      <IconButton size="sm" icon={FolderPlus} label="新建远程文件夹" onClick={newFolder} />
      <IconButton size="sm" icon={FilePlus} label="新建远程空文件" onClick={newFile} />
      <IconButton
        size="sm"
        icon={FilePen}
        label="在线文本编辑"
        disabled={!only || only.isDir}
        onClick={() => only && operations.edit(only)}
      />
      <IconButton
        size="sm"
        icon={Shield}
        label="修改权限 (Chmod)"
        disabled={!only}
        onClick={() => only && openChmod(session, only)}
      />
      <IconButton
        size="sm"
        icon={Terminal}
        label="在终端中 cd 到当前远端目录"
        onClick={() => operations.cd(pane.path)}
      />
    </>
  );

  const rowProps = (entry: SftpEntry) => ({
    ...dragSource(remoteDragType, () => pane.groupOf(entry)),
    ...dropFolder(folderOf(entry)),
    className: hover === entry.path ? "bg-accent/20" : undefined,
  });

  return (
    <>
      <FilePane
        {...{ ref, pane, texts, columns, buttons, differences, navigate, menuOf, rowProps }}
        title="远程服务器"
        icon={Server}
        places={placesOf(session)}
        emptyText={pane.loading ? "正在读取远程目录..." : "远程目录为空或无匹配条目"}
        uniqueLabel="仅远端"
        highlighted={hover !== null}
        dropProps={{ ...zone.props, ...dropFolder(pane.path) }}
        onActivate={(entry) => (entry.isDir ? navigate(entry.path) : operations.edit(entry))}
        onEnter={operations.edit}
        onName={operations.submitName}
        onDelete={operations.remove}
      />
      {checked && <ChecksumDialog session={session} entry={checked} onClose={() => check(null)} />}
    </>
  );
}
