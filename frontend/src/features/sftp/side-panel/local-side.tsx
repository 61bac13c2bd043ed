/** Where the side panel's downloads go: a local folder in the dual mode, otherwise a strip to drop on. */
import { ArrowUp, Download, HardDrive } from "lucide-react";
import { useEffect, useRef } from "react";
import { toast } from "sonner";
import { formatBytes } from "@/lib/format";
import { parentPathAny, readablePath } from "@/lib/paths";
import { appStore, useStoreFields } from "@/store";
import { Button, cx, IconButton, PanelHeader, WindowedList } from "@/ui";
import { dropFolder, useDropZone, useNativeDrop } from "../drag-and-drop";
import { EntryIcon } from "../fields";
import { useLocalRefreshAfterDownloads } from "../follow-store";
import { draggedEntry, type PanelActions, remoteDragType } from "./panel-actions";

const { loadLocalDir } = appStore.getState();

export function LocalPane({ actions, remoteFolder }: { actions: PanelActions; remoteFolder: string }) {
  const { localDirPath, localEntries } = useStoreFields("localDirPath", "localEntries");
  const zone = useDropZone({ [remoteDragType]: (data) => actions.download(draggedEntry(data)) });
  const upload = (path: string) => actions.upload([path], remoteFolder);
  useEffect(() => void loadLocalDir(appStore.getState().localDirPath || undefined), []);
  useLocalRefreshAfterDownloads();

  return (
    <section aria-label="本地目录" className="flex h-[42%] min-h-0 flex-col border-t">
      <PanelHeader icon={HardDrive} title={`本地目录 · ${localDirPath || "~"}`} className="flex-nowrap!">
        <IconButton
          size="sm"
          icon={ArrowUp}
          label="本地上级目录"
          onClick={() => loadLocalDir(parentPathAny(localDirPath))}
        />
      </PanelHeader>
      <WindowedList
        key={localDirPath}
        items={localEntries}
        rowHeight={24}
        rowKey={(entry) => entry.path}
        className={cx("grow py-1", zone.hover !== null && "bg-accent/5 ring-1 ring-accent ring-inset")}
        {...zone.props}
      >
        {(entry) => (
          <div className="flex h-full items-center gap-2 px-2 hover:bg-hover">
            <button
              type="button"
              title={readablePath(entry.path)}
              className="flex h-full min-w-0 grow items-center gap-1.5"
              onDoubleClick={() => (entry.isDir ? loadLocalDir(entry.path) : upload(entry.path))}
              onKeyDown={(event) => event.key === "Enter" && entry.isDir && loadLocalDir(entry.path)}
            >
              <EntryIcon entry={entry} />
              <span className="mr-auto truncate">{readablePath(entry.name)}</span>
              {!entry.isDir && (
                <span className="shrink-0 font-mono-code text-[10px] text-muted">{formatBytes(entry.size, 0)}</span>
              )}
            </button>
            {!entry.isDir && (
              <Button variant="link" title="上传到当前远程目录" onClick={() => upload(entry.path)}>
                上传
              </Button>
            )}
          </div>
        )}
      </WindowedList>
    </section>
  );
}

/** Takes remote rows to download, and local files to upload into the folder the panel shows. */
export function DownloadStrip({ actions, remoteFolder }: { actions: PanelActions; remoteFolder: string }) {
  const strip = useRef<HTMLDivElement>(null);
  const nativeHover = useNativeDrop(strip, (paths, folder) => {
    toast.info(`开始上传 ${paths.length} 个项目至 ${folder}`);
    return actions.upload(paths, folder);
  });
  const zone = useDropZone({
    [remoteDragType]: (data) => actions.download(draggedEntry(data), (folder) => `已下载至 ${folder}`),
  });
  const hovered = zone.hover !== null || nativeHover !== null;
  return (
    <div
      ref={strip}
      className={cx(
        "m-2 flex shrink-0 items-center justify-center gap-1.5 rounded-md border border-dashed px-2 py-2 text-2xs",
        hovered ? "border-accent bg-accent/10 text-accent" : "border-strong text-muted",
      )}
      {...dropFolder(remoteFolder)}
      {...zone.props}
    >
      <Download size={12} className="shrink-0" />
      拖放远程文件至此下载 · 拖入本地文件上传
    </div>
  );
}
