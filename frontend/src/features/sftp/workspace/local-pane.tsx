import { Copy, FolderOpen, FolderPlus, HardDrive, Import, Pencil, Share, Trash2, Upload } from "lucide-react";
import { useRef } from "react";
import { toast } from "sonner";
import { backend, isHarmonyBridge, type LocalFileEntry, type SftpEntry } from "@/platform";
import { useAppStore } from "@/store";
import { attempt, type Column, confirmDialog, copyWithToast, IconButton, type MenuItem } from "@/ui";
import { dragSource, useDropZone } from "../drag-and-drop";
import { confirmDeleting, FilePane } from "./file-pane";
import { type Difference, extensionOf } from "./listing";
import { attemptLogged, log } from "./operation-log";
import { joinPath, parentPath } from "./paths";
import { localDragType, remoteDragType } from "./transfer-actions";
import type { NameRequest, Pane } from "./use-pane";

const texts = {
  places: "磁盘与常用位置...",
  refresh: "刷新本地目录 (F5)",
  remove: "删除选中本地条目 (Delete)",
  filter: "过滤本地...",
  path: "本地路径",
  mkdir: "新建文件夹:",
};

const columns: Column<LocalFileEntry>[] = [
  {
    header: "类型",
    sortKey: "type",
    width: 64,
    cell: (entry) => (entry.isDir ? "文件夹" : extensionOf(entry) || "文件"),
  },
];

type Files = Pane<LocalFileEntry>;

const pathsOf = (entries: LocalFileEntry[]) => entries.map(({ path }) => path);

function submitName(pane: Files, request: NameRequest, name: string) {
  return attemptLogged("LOCAL", "本地操作失败", async () => {
    if (request.mode === "rename") {
      const [from, to] = [request.entry.path, joinPath(parentPath(request.entry.path) || pane.path, name)];
      // The listing may be old: the back end refuses to replace what it was not asked to.
      const other = pane.entries.find((entry) => entry.name === name && entry.path !== from);
      if (other && !(await confirmDialog({ title: "替换文件", message: `已存在 ${name}，是否替换？`, danger: true }))) {
        return;
      }
      await backend.localRename(from, to, other !== undefined);
      log("L_RENAME", `${from} → ${to}`);
      toast.success(`已重命名为 ${name}`);
    } else {
      const path = joinPath(pane.path, name);
      await backend.localMkdir(path);
      log("L_MKDIR", path);
      toast.success(`已创建本地文件夹 ${name}`);
    }
    await pane.refresh();
  });
}

async function remove(pane: Files, entries: LocalFileEntry[]) {
  const what = `${entries.length} 项本地文件`;
  if (entries.length === 0 || !(await confirmDeleting(`确认永久删除 ${what}？`, entries))) return;
  await attemptLogged("L_DELETE", "删除本地文件失败", async () => {
    for (const { path, isDir } of entries) await backend.localDelete(path, isDir);
    log("L_DELETE", `删除 ${what}`);
    toast.success(`已删除 ${what}`);
    pane.selectNone();
    await pane.refresh();
  });
}

function exportToSystem({ path, name }: LocalFileEntry) {
  return attempt("导出失败", async () => {
    const target = await backend.exportLocalFileToSystem(path, name);
    if (target) toast.success(`已导出到系统文件 → ${target}`);
  });
}

interface LocalPaneProps {
  pane: Files;
  differences: ReadonlyMap<string, Difference>;
  navigate: (path: string) => unknown;
  upload: (paths: string[]) => unknown;
  download: (entries: SftpEntry[]) => unknown;
}

export function LocalPane({ pane, differences, navigate, upload, download }: LocalPaneProps) {
  const ref = useRef<HTMLElement>(null);
  const roots = useAppStore((state) => state.localRoots);
  const zone = useDropZone({ [remoteDragType]: (data) => download(JSON.parse(data.getData(remoteDragType))) });
  const { only } = pane;
  const newFolder = () => pane.askName({ mode: "mkdir" });

  const menuOf = (entry: LocalFileEntry): MenuItem[] => [
    { label: "上传到远程当前目录", icon: Upload, onSelect: () => upload(pathsOf(pane.groupOf(entry))) },
    entry.isDir && { label: "进入目录", icon: FolderOpen, onSelect: () => navigate(entry.path) },
    { label: "新建本地文件夹", icon: FolderPlus, onSelect: newFolder },
    { label: "重命名", icon: Pencil, onSelect: () => pane.askName({ mode: "rename", entry }) },
    { label: "复制本地路径", icon: Copy, onSelect: () => copyWithToast(entry.path, "已复制本地路径") },
    isHarmonyBridge() &&
      !entry.isDir && { label: "导出到系统文件", icon: Share, onSelect: () => exportToSystem(entry) },
    "separator",
    { label: "删除", icon: Trash2, danger: true, onSelect: () => remove(pane, pane.groupOf(entry)) },
  ];

  const buttons = (
    <>
      <IconButton size="sm" icon={FolderPlus} label="新建本地文件夹" onClick={newFolder} />
      <IconButton
        size="sm"
        icon={Pencil}
        label="重命名 (F2)"
        disabled={!only}
        onClick={() => only && pane.askName({ mode: "rename", entry: only })}
      />
      {isHarmonyBridge() && (
        <IconButton
          size="sm"
          icon={Import}
          label="导入上传"
          onClick={async () => upload((await backend.pickLocalFiles()) ?? [])}
        />
      )}
    </>
  );

  return (
    <FilePane
      {...{ ref, pane, texts, columns, buttons, differences, navigate, menuOf }}
      title="本地文件"
      icon={HardDrive}
      places={roots.map(({ label, path }) => ({ label, value: path }))}
      emptyText="本地目录为空或无匹配条目"
      uniqueLabel="仅本地"
      highlighted={zone.hover !== null}
      dropProps={zone.props}
      rowProps={(entry) => dragSource(localDragType, () => pathsOf(pane.groupOf(entry)))}
      onActivate={(entry) => (entry.isDir ? navigate(entry.path) : upload([entry.path]))}
      onName={(request, name) => submitName(pane, request, name)}
      onDelete={(entries) => remove(pane, entries)}
    />
  );
}
