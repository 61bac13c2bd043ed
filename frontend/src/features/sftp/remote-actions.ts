/** What the side panel and the two-pane workspace do alike. */
import { toast } from "sonner";
import { remoteParentPath } from "@/lib/paths";
import { isTypeable } from "@/lib/shell";
import { backend, type LocalFileEntry, type SftpEntry } from "@/platform";
import { appStore, type SessionRecord } from "@/store";

const store = appStore.getState;

/** A folder itself, or the one that a file lies in. */
export const folderOf = ({ path, isDir }: LocalFileEntry) => (isDir ? path : remoteParentPath(path));

export const downloadFolder = () => store().localDirPath || store().settings.defaultDownloadDir || ".";

export async function openInEditor({ kind, sessionId }: SessionRecord, path: string): Promise<void> {
  store().setEditorState({ kind, sessionId, path, content: await backend.sftpReadText(kind, sessionId, path) });
}

export function openChmod({ kind, sessionId }: SessionRecord, { path, permissionsOctal }: SftpEntry): void {
  store().setChmodState({ kind, sessionId, path, octal: permissionsOctal });
}

/** Whether the command may go to a terminal. If not, a toast says why. */
export function mayType(command: string): boolean {
  if (!isTypeable(command)) toast.error("路径包含控制字符，已拒绝发送到终端");
  return isTypeable(command);
}

/** Runs a command under a toast that ends as its outcome. Resolves with what went wrong, or with null. */
export async function runRemoteTool(sessionId: string, label: string, command: string): Promise<string | null> {
  const id = toast.loading(`正在远程执行：${label}...`);
  try {
    const { exitCode, stdout, stderr, timedOut } = await backend.execRemoteCommand(sessionId, command);
    const succeeded = exitCode === 0 && !timedOut;
    if (succeeded) toast.success(`已完成：${label}`, { id });
    else {
      // A command given up says so at the end of its standard error.
      const said = stderr || stdout;
      toast.error(`执行失败 (exit ${exitCode}): ${timedOut ? said.slice(-1000) : said.slice(0, 1000)}`, { id });
    }
    return succeeded ? null : stderr;
  } catch (error) {
    toast.error(`执行异常: ${error}`, { id });
    return String(error);
  }
}
