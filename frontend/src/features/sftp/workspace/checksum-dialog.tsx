import { ShieldCheck } from "lucide-react";
import { useState } from "react";
import { formatBytes } from "@/lib/format";
import { readablePath } from "@/lib/paths";
import { backend, type SftpEntry } from "@/platform";
import type { SessionRecord } from "@/store";
import { Button, CodeBlock, copyWithToast, Dialog, FieldGroup, Notice, TextField, useLoaded } from "@/ui";
import { type Checksums, checksumCommand, parseChecksums } from "../shell-commands";
import { log } from "./operation-log";

type Outcome = Checksums & { error?: string };

const ofEmptyContent: Checksums = {
  sha256: "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
  md5: "d41d8cd98f00b204e9800998ecf8427e",
};

async function compute({ kind, sessionId }: SessionRecord, path: string): Promise<Outcome> {
  if (kind === "demo") return ofEmptyContent;
  const { stdout, stderr } = await backend.execRemoteCommand(sessionId, checksumCommand(path));
  const found = parseChecksums(stdout);
  return found.sha256 || found.md5 ? found : { error: stderr.trim() || "远端主机未安装 sha256sum / md5sum" };
}

async function computeLogged(session: SessionRecord, { name, path }: SftpEntry): Promise<Outcome> {
  const outcome = await compute(session, path).catch((error): Outcome => ({ error: String(error) }));
  log("HASH", `${name} (${(outcome.sha256 ?? outcome.md5)?.slice(0, 12) ?? outcome.error})`, !outcome.error);
  return outcome;
}

function Digests({ sha256, md5 }: Checksums) {
  const [typed, setTyped] = useState("");
  const expected = typed.trim().toLowerCase();
  const digests = Object.entries({ "SHA-256": sha256, MD5: md5 });
  const match = digests.find(([, digest]) => digest === expected)?.[0];
  return (
    <>
      {digests.map(([name, digest]) => (
        <FieldGroup
          key={name}
          label={name}
          action={
            <Button variant="link" disabled={!digest} onClick={() => digest && copyWithToast(digest, `已复制 ${name}`)}>
              复制
            </Button>
          }
        >
          <CodeBlock>{digest ?? "--"}</CodeBlock>
        </FieldGroup>
      ))}
      <TextField
        mono
        autoFocus
        label="粘贴预期 SHA-256 / MD5 立即比对"
        placeholder="粘贴发布方或本地文件的 SHA-256 / MD5 哈希..."
        value={typed}
        onChange={setTyped}
      />
      {match && <Notice tone="success">✓ 校验一致（{match} 完全匹配）</Notice>}
      {expected && !match && <Notice tone="danger">✗ 校验不匹配！请检查文件传输完整性或重新上传/下载。</Notice>}
    </>
  );
}

interface ChecksumDialogProps {
  session: SessionRecord;
  entry: SftpEntry;
  onClose: () => void;
}

export function ChecksumDialog({ session, entry, onClose }: ChecksumDialogProps) {
  const outcome = useLoaded<Outcome | null>(() => computeLogged(session, entry), null);
  return (
    <Dialog
      title={`文件完整性校验 · ${readablePath(entry.name)}`}
      subtitle={`${readablePath(entry.path)} · ${formatBytes(entry.size)}`}
      icon={ShieldCheck}
      onClose={onClose}
    >
      {!outcome && <Notice>正在远端计算 SHA-256 与 MD5 摘要...</Notice>}
      {outcome && (outcome.error ? <Notice tone="danger">{outcome.error}</Notice> : <Digests {...outcome} />)}
    </Dialog>
  );
}
