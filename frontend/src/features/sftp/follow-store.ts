/** The changes in the store that make a file view list a folder. */
import { useEffect, useEffectEvent } from "react";
import { coalesced } from "@/lib/coalesced";
import type { TransferTask } from "@/platform";
import { appStore, useAppStore } from "@/store";

const followDelayMs = 180;

/** After an upload, a save or a change of permissions. A burst of them does not become a burst of listings. */
export function useRemoteRefresh(refresh: () => Promise<unknown>): void {
  const latest = useEffectEvent(refresh);
  useEffect(() => {
    const run = coalesced(() => latest());
    return appStore.subscribe((state, before) => state.sftpRefreshTick > before.sftpRefreshTick && run());
  }, []);
}

export function useLocalRefreshAfterDownloads(): void {
  useEffect(() => {
    const isDownloaded = (task: TransferTask) => task.direction === "download" && task.status === "completed";
    return appStore.subscribe(({ transfers, refreshLocalDir }, before) => {
      if (transfers === before.transfers) return;
      if (transfers.some((task) => isDownloaded(task) && !before.transfers.includes(task))) void refreshLocalDir();
    });
  }, []);
}

/** Reports where the session's terminal has gone, once it stays there, while the user wants that followed. */
export function useTerminalFolder(sessionId: string | undefined, onMove: (path: string) => unknown): void {
  const path = useAppStore(
    (state) => sessionId && state.settings.autoFollowCwd && state.sftpTargetPathBySession[sessionId],
  );
  const move = useEffectEvent(onMove);
  useEffect(() => {
    if (!path) return;
    const timer = setTimeout(() => move(path), followDelayMs);
    return () => clearTimeout(timer);
  }, [path]);
}
