import { Copy, Download, FileCode, RefreshCw } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { backend } from "@/platform";
import { useAppStore } from "@/store";
import { attempt, Button, copyWithToast, Section, Segmented, saveWithToast, TextAreaField } from "@/ui";

type Scope = "all" | "active";

async function sshConfigText(scope: Scope, sessionIds: string[]): Promise<string> {
  if (scope === "active" && sessionIds.length > 0) {
    return (await Promise.all(sessionIds.map((sessionId) => backend.exportSshConfig({ sessionId })))).join("\n");
  }
  if (scope === "active") toast.info("当前无活跃真实 SSH 会话，已回退展示全部已保存主机配置");
  return backend.exportSshConfig();
}

export function SshConfigSection() {
  const hostCount = useAppStore((state) => state.hosts.length);
  const sessionIds = useAppStore((state) =>
    Object.values(state.sessions).flatMap(({ sessionId, kind, status }) =>
      kind === "ssh" && status === "connected" ? sessionId : [],
    ),
  );
  const [scope, setScope] = useState<Scope>("all");
  const [preview, setPreview] = useState("");

  async function generate() {
    const text = await sshConfigText(scope, sessionIds);
    setPreview(text);
    return text;
  }

  const scopes = [
    { value: "all", label: `全部已保存主机 (${hostCount})` },
    { value: "active", label: `当前已连接 SSH (${sessionIds.length})` },
  ] as const;
  return (
    <Section icon={FileCode} title="OpenSSH Config 导出 (可用于 ~/.ssh/config、Git / SCP / VS Code)">
      <div className="flex flex-wrap gap-2">
        <Segmented label="导出范围" value={scope} options={scopes} onChange={setScope} className="mr-auto" />
        <Button icon={RefreshCw} onClick={() => attempt("生成 SSH 配置失败", generate)}>
          生成 / 刷新预览
        </Button>
        <Button icon={Copy} onClick={() => copyWithToast(generate(), "已复制 OpenSSH 配置到剪贴板")}>
          复制配置
        </Button>
        <Button
          icon={Download}
          onClick={() =>
            saveWithToast(generate(), { fileName: "ssh_config", success: "已导出 OpenSSH 配置", failure: "保存失败" })
          }
        >
          保存为文件
        </Button>
      </div>
      {preview && <TextAreaField hideLabel mono readOnly rows={6} label="OpenSSH 配置预览" value={preview} />}
    </Section>
  );
}
