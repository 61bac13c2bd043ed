import { Crosshair, GitCompare, Link2 } from "lucide-react";
import { toast } from "sonner";
import { appStore, useAppStore } from "@/store";
import { Button } from "@/ui";
import { HiddenFilesToggle } from "../fields";
import type { Workspace } from "./use-workspace";

const counted = (text: string, count: number) => (count > 0 ? `${text} (${count})` : text);

/** The right half of the toolbar: the toggles, and the buttons that start transfers. */
export function ViewControls({ workspace, bound }: { workspace: Workspace; bound: boolean }) {
  const { local, remote, synced, comparing, localDifferences, remoteDifferences, upload, download } = workspace;
  const following = useAppStore((state) => state.settings.autoFollowCwd);

  function downloadSelection() {
    const entries = remote.visibleSelection();
    if (entries.length === 0) toast.info("请在右侧远程文件列表勾选或选择要下载的文件");
    return download(entries);
  }

  return (
    <div className="flex flex-wrap items-center gap-1.5">
      <Button size="compact" icon={Link2} pressed={synced} onClick={() => workspace.setSynced(!synced)}>
        同步浏览
      </Button>
      <Button size="compact" icon={GitCompare} pressed={comparing} onClick={() => workspace.setComparing(!comparing)}>
        目录对比
      </Button>
      {comparing && (
        <>
          <Button
            size="compact"
            tone="warning"
            disabled={!bound || localDifferences.size === 0}
            onClick={() => upload([...localDifferences.keys()])}
          >
            上传差异 ({localDifferences.size}) →
          </Button>
          <Button
            size="compact"
            tone="warning"
            disabled={remoteDifferences.size === 0}
            onClick={() => download(remote.visible.filter(({ path }) => remoteDifferences.has(path)))}
          >
            ← 下载差异 ({remoteDifferences.size})
          </Button>
        </>
      )}
      <Button
        size="compact"
        icon={Crosshair}
        pressed={following}
        onClick={() => appStore.getState().changeSettings({ autoFollowCwd: !following })}
      >
        跟随 CWD
      </Button>
      <HiddenFilesToggle />
      <Button
        size="compact"
        variant="primary"
        disabled={!bound || local.selected.length === 0}
        onClick={() => upload(local.selected.map(({ path }) => path))}
      >
        {counted("上传 →", local.selected.length)}
      </Button>
      <Button size="compact" variant="primary" disabled={remote.selected.length === 0} onClick={downloadSelection}>
        {counted("← 下载", remote.selected.length)}
      </Button>
    </div>
  );
}
