import { ChevronDown, ChevronRight, FolderOpen, LoaderCircle } from "lucide-react";
import { useRef } from "react";
import { toast } from "sonner";
import { formatBytes } from "@/lib/format";
import { readablePath } from "@/lib/paths";
import { isDesktopShell, type SftpEntry } from "@/platform";
import { cx, EmptyState, type MenuItem, openContextMenu, WindowedList } from "@/ui";
import { dragSource, dropFolder, useDropZone, useNativeDrop } from "../drag-and-drop";
import { EntryIcon } from "../fields";
import { folderOf } from "../remote-actions";
import { draggedEntry, type PanelActions, remoteDragType } from "./panel-actions";
import type { TreeRow } from "./tree-rows";
import type { RemoteTree } from "./use-remote-tree";

interface TreeProps {
  tree: RemoteTree;
  actions: PanelActions;
  menuOf: (entry: SftpEntry) => MenuItem[];
}

function SftpTreeRow({ row, hover, tree, actions, menuOf }: TreeProps & { row: TreeRow; hover: string | null }) {
  const { entry, open, depth } = row;
  const style = { paddingLeft: 8 + 14 * depth };
  if (!entry) {
    return (
      <div style={style} className="ml-4.5 text-2xs text-muted leading-6">
        (空目录)
      </div>
    );
  }

  const { path, name, isDir } = entry;
  const loading = tree.loading.includes(path);
  const Chevron = loading ? LoaderCircle : open ? ChevronDown : ChevronRight;
  const edit = () => isDir || actions.edit(path);
  function choose() {
    if (entry) tree.select(entry);
    if (isDir) tree.toggle(path);
  }
  return (
    <div
      role="treeitem"
      tabIndex={0}
      aria-label={readablePath(name)}
      aria-level={depth + 1}
      aria-expanded={isDir ? open : undefined}
      aria-selected={tree.selected?.path === path}
      title={readablePath(path)}
      style={style}
      className={cx(
        "flex h-full cursor-pointer items-center gap-1.5 pr-2 -outline-offset-1 hover:bg-hover aria-selected:bg-accent-soft",
        hover === path && "bg-accent-soft ring-1 ring-accent ring-inset",
      )}
      onClick={choose}
      onDoubleClick={edit}
      onKeyDown={(event) => event.key === "Enter" && (isDir ? choose() : edit())}
      onContextMenu={(event) => {
        tree.select(entry);
        openContextMenu(event, menuOf(entry));
      }}
      {...dropFolder(folderOf(entry))}
      {...dragSource(remoteDragType, () => ({ path, isDir, name }), "copyMove")}
    >
      <Chevron size={12} className={cx("shrink-0 text-muted", loading && "animate-spin", !isDir && "invisible")} />
      <EntryIcon entry={entry} open={open} />
      <span className="truncate">{readablePath(name)}</span>
      {entry.isSymlink && (
        <span title="符号链接 (Symlink)" className="text-accent">
          ↗
        </span>
      )}
      <span className="ml-auto shrink-0 font-mono-code text-[10px] text-muted">
        {isDir ? entry.permissionsOctal : formatBytes(entry.size, 0)}
      </span>
    </div>
  );
}

export function Tree(props: TreeProps) {
  const { tree, actions } = props;
  const area = useRef<HTMLDivElement>(null);
  const nativeHover = useNativeDrop(area, (paths, folder) => {
    toast.info(`开始上传 ${paths.length} 个项目至 ${folder}`);
    return actions.upload(paths, folder);
  });
  // A page learns only the names of dropped files, which is enough for the demo alone.
  const uploadByName = ({ files }: DataTransfer, folder: string) =>
    actions.upload(
      [...files].map(({ name }) => name),
      folder,
    );
  const zone = useDropZone({
    [remoteDragType]: (data, folder) => actions.move(draggedEntry(data), folder),
    ...(isDesktopShell() ? {} : { Files: uploadByName }),
  });

  return (
    <div
      ref={area}
      className={cx("flex min-h-0 grow basis-0 flex-col", nativeHover && "bg-accent/5 ring-1 ring-accent ring-inset")}
      {...dropFolder(tree.current)}
      {...zone.props}
    >
      {tree.rows.length === 0 && tree.loading.length === 0 && (
        <EmptyState icon={FolderOpen} title="目录为空 · 将本地文件或文件夹拖入此处即可上传" />
      )}
      <WindowedList
        key={tree.current}
        role="tree"
        aria-label="SFTP 目录树"
        items={tree.rows}
        rowHeight={24}
        rowKey={(row) => row.key}
        className="grow py-1"
      >
        {(row) => <SftpTreeRow row={row} hover={nativeHover ?? zone.hover} {...props} />}
      </WindowedList>
    </div>
  );
}
