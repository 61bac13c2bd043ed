import { toast } from "sonner";
import { joinRemotePath, remoteParentPath } from "@/lib/paths";
import { backend, type SftpEntry } from "@/platform";
import type { SessionRecord } from "@/store";
import { attempt } from "@/ui";
import { mayType, openInEditor, runRemoteTool } from "../remote-actions";
import { cdCommand, packCommand, tailCommand, unpackCommand } from "../shell-commands";
import { typeInMainWindow, typeInTerminal } from "../terminal-commands";
import { confirmDeleting } from "./file-pane";
import { attemptLogged, log } from "./operation-log";
import type { NameRequest, Pane } from "./use-pane";

/** What the remote pane does on its host. Each operation reports and logs its own outcome. */
export function remoteOperations(session: SessionRecord, pane: Pane<SftpEntry>, standalone: boolean) {
  const at = [session.kind, session.sessionId] as const;

  async function applyName(request: NameRequest, name: string) {
    if (request.mode === "rename") {
      const [from, to] = [request.entry.path, joinRemotePath(remoteParentPath(request.entry.path), name)];
      if (to !== from) await backend.sftpRename(...at, from, to);
      log("RENAME", `${from} → ${to}`);
      toast.success(`已重命名为 ${name}`);
    } else {
      const path = joinRemotePath(pane.path, name);
      const isFolder = request.mode === "mkdir";
      await (isFolder ? backend.sftpMkdir : backend.sftpCreateFile)(...at, path);
      log(isFolder ? "MKDIR" : "MKFILE", path);
      toast.success(`${isFolder ? "已创建目录" : "已创建文件"} ${path}`);
    }
    await pane.refresh();
  }

  async function type(command: string, success: string) {
    const send = standalone ? typeInMainWindow : typeInTerminal;
    if (mayType(command) && (await attempt("远程操作失败", () => send(session.sessionId, command))))
      toast.success(success);
  }

  async function runTool(label: string, command: string) {
    if (session.kind === "demo") return void toast.info(`演示模式下已模拟执行：${label}`);
    const failure = await runRemoteTool(session.sessionId, label, command);
    log("EXEC", failure === null ? label : `${label}: ${failure}`, failure === null);
    if (failure === null) await pane.refresh();
  }

  return {
    submitName: (request: NameRequest, name: string) =>
      attemptLogged("REMOTE", "远程操作失败", () => applyName(request, name)),

    async remove(entries: SftpEntry[]) {
      const count = entries.length;
      if (count === 0 || !(await confirmDeleting(`确认删除 ${count} 项远程文件/目录？`, entries))) return;
      await attemptLogged("DELETE", "远程删除失败", async () => {
        for (const { path, isDir } of entries) await backend.sftpDelete(...at, path, isDir);
        log("DELETE", `删除 ${count} 项远程条目`);
        toast.success(`已删除 ${count} 项远程条目`);
        pane.selectNone();
        await pane.refresh();
      });
    },

    edit: ({ path }: SftpEntry) =>
      attemptLogged("EDIT", "无法打开文件编辑器", async () => {
        await openInEditor(session, path);
        log("EDIT", path);
      }),

    cd: (folder: string) => type(cdCommand(folder), `终端已切换至 ${folder}`),
    tail: ({ path }: SftpEntry) => type(tailCommand(path), `已在终端启动实时追踪：tail -f ${path}`),
    pack: (entry: SftpEntry) => runTool(`压缩 ${entry.name}.tar.gz`, packCommand(entry)),
    unpack: (entry: SftpEntry) => runTool(`解压 ${entry.name}`, unpackCommand(entry)),
  };
}
