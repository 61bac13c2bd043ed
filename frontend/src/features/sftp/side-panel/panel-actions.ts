import { toast } from "sonner";
import { joinRemotePath, readablePath, remoteParentPath } from "@/lib/paths";
import { backend, isNativeRuntime, type SftpEntry } from "@/platform";
import { appStore, type SessionRecord } from "@/store";
import { attempt, confirmDialog, copyWithToast, pickFiles } from "@/ui";
import { downloadFolder, mayType, openInEditor, runRemoteTool } from "../remote-actions";
import { cdCommand } from "../shell-commands";
import type { RemoteTree } from "./use-remote-tree";

export const remoteDragType = "application/x-tessaron-remote";
export type DraggedEntry = Pick<SftpEntry, "path" | "isDir" | "name">;
export const draggedEntry = (data: DataTransfer): DraggedEntry => JSON.parse(data.getData(remoteDragType));

export interface NameRequest {
  mode: "mkdir" | "mkfile" | "rename";
  /** The folder to create in, or the path to rename. */
  path: string;
  initial?: string;
}

const demoReloadDelayMs = 350;

const store = appStore.getState;

async function typeInActivePane(command: string): Promise<boolean> {
  return mayType(command) && store().sendCommandToActive(command, true);
}

export type PanelActions = ReturnType<typeof panelActions>;

/** Each action reports its own outcome and lists again the folders that it changed. */
export function panelActions(session: SessionRecord, { load }: RemoteTree) {
  const at = [session.kind, session.sessionId] as const;

  const upload = (paths: string[], folder: string) =>
    attempt("上传失败", async () => {
      await backend.sftpUpload(...at, paths, folder);
      await load(folder);
    });

  return {
    upload,

    async pickAndUpload(folder: string) {
      const paths = isNativeRuntime()
        ? await backend.pickLocalFiles()
        : (await pickFiles("", true)).map(({ name }) => name);
      if (paths?.length) await upload(paths, folder);
    },

    download: ({ path, isDir }: DraggedEntry, success?: (folder: string) => string) =>
      attempt("下载失败", async () => {
        const folder = downloadFolder();
        await backend.sftpDownload(...at, path, folder, isDir);
        if (success) toast.success(success(folder));
        await store().refreshLocalDir();
      }),

    submitName: ({ mode, path }: NameRequest, name: string) =>
      attempt("操作失败", async () => {
        const folder = mode === "rename" ? remoteParentPath(path) : path;
        const newPath = joinRemotePath(folder, name);
        if (mode === "mkdir") await backend.sftpMkdir(...at, newPath);
        else if (mode === "mkfile") await backend.sftpCreateFile(...at, newPath);
        else if (newPath !== path) await backend.sftpRename(...at, path, newPath);
        await load(folder);
      }),

    async move({ path, name }: DraggedEntry, folder: string) {
      const parent = remoteParentPath(path);
      if (folder === path || folder === parent) return;
      await attempt("移动失败", async () => {
        await backend.sftpRename(...at, path, joinRemotePath(folder, name));
        toast.success(`已移动至 ${folder}`);
        await Promise.all([load(parent), load(folder)]);
      });
    },

    async remove({ path, name, isDir }: SftpEntry) {
      const title = `确认删除远程${isDir ? "目录" : "文件"}？`;
      const message = readablePath(path);
      if (!(await confirmDialog({ title, message, confirmLabel: "确认删除", danger: true }))) return;
      await attempt("删除失败", async () => {
        await backend.sftpDelete(...at, path, isDir);
        toast.success(`已删除 ${readablePath(name)}`);
        await load(remoteParentPath(path));
      });
    },

    edit: (path: string, failure = "无法打开文件") => attempt(failure, () => openInEditor(session, path)),

    copyPath: (path: string) => copyWithToast(path, `已复制远端路径: ${path}`),

    cd: (folder: string) =>
      attempt("操作失败", async () => {
        if (await typeInActivePane(cdCommand(folder))) toast.success(`已在终端执行 cd ${folder}`);
      }),

    async runTool(label: string, command: string, folder: string) {
      if (session.kind !== "demo") {
        if ((await runRemoteTool(session.sessionId, label, command)) === null) await load(folder);
      } else if (await typeInActivePane(command)) {
        toast.success(`演示模式已执行：${label}`);
        setTimeout(() => load(folder), demoReloadDelayMs);
      }
    },
  };
}
