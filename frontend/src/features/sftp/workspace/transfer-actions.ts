import { toast } from "sonner";
import { remoteParentPath } from "@/lib/paths";
import { backend, type SftpEntry, type TransferTask } from "@/platform";
import { appStore, type SessionRecord } from "@/store";
import { attempt } from "@/ui";
import { downloadFolder } from "../remote-actions";
import { attemptLogged, log } from "./operation-log";
import { parentPath } from "./paths";

export const localDragType = "application/x-tessaron-local-batch";
export const remoteDragType = "application/x-tessaron-remote-batch";

const store = appStore.getState;

export async function upload(session: SessionRecord | undefined, paths: string[], folder: string) {
  if (!session || paths.length === 0) return;
  await attemptLogged("UPLOAD", "上传失败", async () => {
    const tasks = await backend.sftpUpload(session.kind, session.sessionId, paths, folder);
    log("UPLOAD", `${paths.length} 项 → ${folder}`);
    toast.success(`已加入上传队列 (${paths.length} 项) → ${folder}`);
    // Empty folders bring no task whose end would show them.
    if (tasks.length === 0) store().bumpSftpRefresh();
  });
}

export async function download(session: SessionRecord | undefined, entries: SftpEntry[]) {
  if (!session || entries.length === 0) return;
  const folder = downloadFolder();
  await attemptLogged("DOWNLOAD", "下载失败", async () => {
    for (const { path, isDir } of entries)
      await backend.sftpDownload(session.kind, session.sessionId, path, folder, isDir);
    log("DOWNLOAD", `${entries.length} 项 → ${folder}`);
    toast.success(`已加入下载队列 (${entries.length} 项) → ${folder}`);
    await store().refreshLocalDir();
  });
}

/** The host of each session that the view has shown. A session's record goes when it ends; its failed tasks stay. */
const hostLabels = new Map<string, string>();

export function rememberHost({ sessionId, hostLabel }: SessionRecord): void {
  hostLabels.set(sessionId, hostLabel);
}

/** Never goes to another host than the task did, whichever the view shows by now. */
export function retry(task: TransferTask, bound: SessionRecord | undefined, shown: SftpEntry[]) {
  const own = store().sessions[task.sessionId];
  const sameHost = bound && bound.hostLabel === (own?.hostLabel ?? hostLabels.get(task.sessionId));
  const { kind, sessionId } = sameHost ? bound : { kind: own?.kind ?? "ssh", sessionId: task.sessionId };
  const { localPath, remotePath } = task;
  if (task.direction === "upload") {
    return attempt("重试上传失败", () =>
      backend.sftpUpload(kind, sessionId, [localPath], remoteParentPath(remotePath)),
    );
  }
  const isDir = shown.some((entry) => entry.path === remotePath && entry.isDir);
  const folder = parentPath(localPath) || downloadFolder();
  return attempt("重试下载失败", () => backend.sftpDownload(kind, sessionId, remotePath, folder, isDir));
}
