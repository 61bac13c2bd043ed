import { Check, Copy, Lock, Send, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { toast } from "sonner";
import { formatUnixTime } from "@/lib/format";
import { backend, type SshKeyInfo } from "@/platform";
import type { SessionRecord } from "@/store";
import { attempt, Badge, Button, CodeBlock, copyWithToast, IconButton, useBusy } from "@/ui";

const COPIED_MARK_MS = 1500;

interface KeyCardProps {
  sshKey: SshKeyInfo;
  /** The session to deploy to, if there is one. */
  target: SessionRecord | undefined;
  onDeleted: () => void;
}

function CopyButton({ sshKey }: Pick<KeyCardProps, "sshKey">) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    const timer = copied ? setTimeout(() => setCopied(false), COPIED_MARK_MS) : undefined;
    return () => clearTimeout(timer);
  }, [copied]);
  return (
    <Button
      size="sm"
      icon={copied ? Check : Copy}
      title="复制 .pub 公钥文本"
      onClick={() => copyWithToast(sshKey.publicKey, `已复制 ${sshKey.name}.pub 公钥`).then(setCopied)}
    >
      复制公钥
    </Button>
  );
}

function DeployButton({ sshKey, target }: Omit<KeyCardProps, "onDeleted">) {
  const [busy, whileBusy] = useBusy();
  async function deploy({ sessionId, label }: SessionRecord) {
    await whileBusy(() => backend.deploySshKey(sessionId, sshKey.publicKey));
    toast.success(`已将 ${sshKey.name} 公钥部署至 ${label || sessionId} (~/.ssh/authorized_keys)`);
  }
  return (
    <Button
      size="sm"
      tone="accent"
      icon={Send}
      title={target ? "一键写入目标服务器 ~/.ssh/authorized_keys" : "请先连接一台 SSH 服务器再部署公钥"}
      busy={busy}
      disabled={!target}
      onClick={() => target && attempt("部署公钥失败", () => deploy(target))}
    >
      {busy ? "部署中..." : "部署到当前会话"}
    </Button>
  );
}

function DeleteButton({ sshKey, onDeleted }: Omit<KeyCardProps, "target">) {
  const [asking, setAsking] = useState(false);
  async function remove() {
    setAsking(false);
    await backend.deleteSshKey(sshKey.path);
    onDeleted();
    toast.success(`已删除密钥 ${sshKey.name}`);
  }
  if (!asking)
    return <IconButton icon={Trash2} size="sm" tone="danger" label="删除密钥文件" onClick={() => setAsking(true)} />;
  return (
    <>
      <Button size="sm" variant="danger" onClick={() => attempt("删除密钥失败", remove)}>
        确认删除
      </Button>
      <Button size="sm" autoFocus onClick={() => setAsking(false)}>
        取消
      </Button>
    </>
  );
}

export function KeyCard({ sshKey, target, onDeleted }: KeyCardProps) {
  const { name, algorithm, encrypted, managed, createdAt, path, fingerprint, publicKey } = sshKey;
  return (
    <li aria-label={name} className="space-y-2 rounded-lg border p-3">
      <div className="flex flex-wrap items-center gap-1.5">
        <h3 className="max-w-full truncate font-mono-code font-semibold">{name}</h3>
        <Badge tone="accent">{algorithm}</Badge>
        {encrypted && (
          <Badge tone="warning" icon={Lock}>
            口令保护
          </Badge>
        )}
        <span className="grow text-2xs text-muted">
          {managed ? "Tessaron 托管" : "~/.ssh 本地"} · {formatUnixTime(createdAt)}
        </span>
        <div className="flex gap-1.5">
          <CopyButton sshKey={sshKey} />
          <DeployButton sshKey={sshKey} target={target} />
          <DeleteButton sshKey={sshKey} onDeleted={onDeleted} />
        </div>
      </div>
      <p className="wrap-anywhere font-mono-code text-2xs text-secondary">
        <span className="select-all">{path}</span> · <span className="select-all">{fingerprint}</span>
      </p>
      <CodeBlock className="max-h-16 text-secondary">{publicKey}</CodeBlock>
    </li>
  );
}
