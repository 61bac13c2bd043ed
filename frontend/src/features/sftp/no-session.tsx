import { FolderX } from "lucide-react";
import type { SessionRecord } from "@/store";
import { EmptyState, Note } from "@/ui";

export const isLineSession = (session?: SessionRecord) =>
  session?.protocol === "telnet" || session?.protocol === "serial";

/** Stands in for the remote files of a session that has none. */
export function NoSession({ session }: { session?: SessionRecord }) {
  const [title, text] = isLineSession(session)
    ? [
        "Telnet 会话不支持 SFTP 文件传输",
        "当前活动终端使用的是原生 Telnet 协议。请切换到 SSH 主机或演示服务器以管理远程目录树。",
      ]
    : [
        "当前标签无远程 SFTP 会话",
        "连接任意 SSH 服务器或启动左侧「演示服务器 (Demo)」后，即可在此管理远程目录树并拖拽上传/下载文件。",
      ];
  return (
    <EmptyState icon={FolderX} title={title} className="grow">
      <Note className="max-w-80">{text}</Note>
    </EmptyState>
  );
}
