import { ShieldAlert, ShieldQuestion } from "lucide-react";
import { backend, type HostKeyPrompt } from "@/platform";
import { useStoreFields } from "@/store";
import { attempt, Badge, Button, CodeBlock, cx, Dialog, Notice, singleClick, useBusy } from "@/ui";

function HostKeyDialog({ prompt, waiting }: { prompt: HostKeyPrompt; waiting: number }) {
  const { promptId, host, port, algorithm, fingerprint, mismatch, previousFingerprint } = prompt;
  const { shiftHostKeyPrompt } = useStoreFields("shiftHostKeyPrompt");
  const [busy, whileBusy] = useBusy();

  async function answer(trust: boolean) {
    if (busy) return;
    const send = () => attempt("提交指纹确认失败", () => backend.resolveHostKeyPrompt(promptId, trust));
    if (await whileBusy(send)) shiftHostKeyPrompt(promptId);
  }

  // The second half of a double click would land on the next prompt, which nobody has read yet.
  const onClick = (trust: boolean) => singleClick(() => answer(trust));

  return (
    <Dialog
      title={mismatch ? "警告：远程主机密钥指纹已发生变化！" : "验证远程主机公钥指纹"}
      icon={mismatch ? ShieldAlert : ShieldQuestion}
      tone={mismatch ? "danger" : "warning"}
      size="sm"
      className={cx(mismatch && "ring-2 ring-danger")}
      actions={waiting > 1 && <Badge tone="warning">待确认 1 / {waiting}</Badge>}
      onClose={() => answer(false)}
      closeOnBackdrop={false}
      footer={
        <>
          <Button disabled={busy} onClick={onClick(false)}>
            拒绝连接
          </Button>
          <Button variant={mismatch ? "danger" : "primary"} disabled={busy} onClick={onClick(true)}>
            信任并继续
          </Button>
        </>
      }
    >
      <p className="text-secondary">
        正在连接{" "}
        <code className="select-text break-all font-semibold text-primary">
          {host}:{port}
        </code>
      </p>
      <CodeBlock className="space-y-1.5 py-2.5">
        <div>算法: {algorithm}</div>
        <div>
          当前指纹: <span className="inline-block text-accent">{fingerprint}</span>
        </div>
        {previousFingerprint && (
          <div>
            历史指纹: <span className="inline-block text-danger">{previousFingerprint}</span>
          </div>
        )}
      </CodeBlock>
      {mismatch ? (
        <Notice tone="danger" icon={ShieldAlert} className="font-medium">
          若非服务器重装或轮换密钥，请拒绝连接以防中间人攻击。
        </Notice>
      ) : (
        <p>是否信任该指纹并将其添加到本地 known_hosts？</p>
      )}
    </Dialog>
  );
}

/** Asks whether to trust a server's key. No button has the focus at first, so that typing cannot answer it. */
export function HostKeyModal() {
  const { hostKeyPrompt, hostKeyQueue } = useStoreFields("hostKeyPrompt", "hostKeyQueue");
  return (
    hostKeyPrompt && <HostKeyDialog key={hostKeyPrompt.promptId} prompt={hostKeyPrompt} waiting={hostKeyQueue.length} />
  );
}
