import { useRef, useState } from "react";
import { backend, type DirListing, type LocalFileEntry, type SftpEntry } from "@/platform";
import { appStore, type SessionRecord, useStoreFields } from "@/store";
import { toastError, useBusy } from "@/ui";
import { log } from "./operation-log";

/** The folder that a pane shows. */
export interface Folder<Entry> extends DirListing<Entry> {
  loading: boolean;
  /** Resolves with the path now shown, unless the listing failed or a later one overtook it. */
  open(path: string): Promise<string | undefined>;
  refresh(): Promise<void>;
}

export function useLocalFolder(): Folder<LocalFileEntry> {
  const { localDirPath: path, localEntries: entries } = useStoreFields("localDirPath", "localEntries");
  const { loadLocalDir: open, refreshLocalDir: refresh } = appStore.getState();
  return { path, entries, loading: false, open, refresh };
}

export function useRemoteFolder(session: SessionRecord | undefined): Folder<SftpEntry> {
  const [listing, setListing] = useState<DirListing>({ path: "/", entries: [] });
  const [loading, run] = useBusy();
  const lastRequest = useRef(0);

  async function list(path: string): Promise<DirListing | undefined> {
    if (!session) return;
    try {
      const listed = await run(() => backend.sftpListDir(session.kind, session.sessionId, path));
      log("LIST", listed.path);
      return listed;
    } catch (error) {
      log("LIST", `${path}: ${error}`, false);
      toastError("读取远程目录失败", error);
    }
  }

  async function open(path: string) {
    const request = ++lastRequest.current;
    const listed = await list(path);
    if (!listed || request !== lastRequest.current) return;
    setListing(listed);
    return listed.path;
  }

  async function refresh() {
    const listed = await list(listing.path);
    setListing((shown) => (listed?.path === shown.path ? listed : shown));
  }

  return { ...listing, loading, open, refresh };
}
