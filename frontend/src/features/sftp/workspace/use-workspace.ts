import { useEffect, useEffectEvent, useMemo, useState } from "react";
import type { SftpEntry } from "@/platform";
import { appStore, type SessionRecord } from "@/store";
import { useLocalRefreshAfterDownloads, useRemoteRefresh, useTerminalFolder } from "../follow-store";
import { useLocalFolder, useRemoteFolder } from "./folders";
import { type Difference, differences } from "./listing";
import { mirrorStep } from "./synced-browsing";
import { download, rememberHost, upload } from "./transfer-actions";
import { usePane } from "./use-pane";

const noDifferences = new Map<string, Difference>();

export type Workspace = ReturnType<typeof useWorkspace>;

/** The two panes of one session, and what ties them together. */
export function useWorkspace(session: SessionRecord | undefined) {
  const local = usePane(useLocalFolder());
  const remote = usePane(useRemoteFolder(session));
  const [synced, setSynced] = useState(false);
  const [comparing, setComparing] = useState(false);

  const start = useEffectEvent(async (unmounted: AbortSignal) => {
    const { localRoots, loadLocalRoots, settings } = appStore.getState();
    if (localRoots.length === 0) void loadLocalRoots();
    if (session) rememberHost(session);
    void remote.go(session?.homeDir || ".");
    await local.go(local.path || settings.defaultDownloadDir || "~");
    // The download folder may no longer exist.
    if (!unmounted.aborted && !appStore.getState().localDirPath) await local.go("~");
  });
  useEffect(() => {
    const mount = new AbortController();
    void start(mount.signal);
    return () => mount.abort();
  }, []);
  useRemoteRefresh(remote.refresh);
  useLocalRefreshAfterDownloads();
  useTerminalFolder(session?.sessionId, (path) => path !== remote.path && remote.go(path));

  const [localDifferences, remoteDifferences] = useMemo(
    () =>
      comparing
        ? [differences(local.visible, remote.visible), differences(remote.visible, local.visible)]
        : [noDifferences, noDifferences],
    [comparing, local.visible, remote.visible],
  );

  return {
    local,
    remote,
    synced,
    setSynced,
    comparing,
    setComparing,
    localDifferences,
    remoteDifferences,
    upload: (paths: string[]) => upload(session, paths, remote.path),
    download: (entries: SftpEntry[]) => download(session, entries),
    async navigateLocal(path: string) {
      const opened = await local.go(path);
      if (opened && synced && session) await mirrorStep(local.path, opened, remote, "远程");
    },
    async navigateRemote(path: string) {
      const opened = await remote.go(path);
      if (opened && synced) await mirrorStep(remote.path, opened, local, "本地");
    },
  };
}
