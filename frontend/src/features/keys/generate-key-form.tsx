import { KeyRound, Plus } from "lucide-react";
import { type SyntheticEvent, useState } from "react";
import { toast } from "sonner";
import { backend, isHarmonyBridge, type SshKeyInfo } from "@/platform";
import { attempt, Button, Checkbox, Section, SelectField, TextField, useBusy } from "@/ui";

const algorithms = [
  { value: "ed25519", label: "Ed25519 (推荐)" },
  { value: "ecdsa-p256", label: "ECDSA NIST P-256" },
  { value: "ecdsa-p384", label: "ECDSA NIST P-384" },
  { value: "rsa2048", label: "RSA 2048" },
  { value: "rsa4096", label: "RSA 4096" },
];

export function GenerateKeyForm({ onGenerated }: { onGenerated: (key: SshKeyInfo) => void }) {
  // A HarmonyOS application has no ~/.ssh to write to.
  const sandboxed = isHarmonyBridge();
  const [name, setName] = useState("tessaron_ed25519");
  const [algorithm, setAlgorithm] = useState("ed25519");
  const [comment, setComment] = useState("user@tessaron");
  const [passphrase, setPassphrase] = useState("");
  const [saveToSshDir, setSaveToSshDir] = useState(!sandboxed);
  const [busy, whileBusy] = useBusy();

  async function generate() {
    const key = await backend.generateSshKey({
      name: name.trim(),
      algorithm,
      passphrase: passphrase || undefined,
      comment: comment.trim() || undefined,
      saveToSshDir,
    });
    onGenerated(key);
    setPassphrase("");
    toast.success(`已生成 ${key.algorithm} 密钥: ${key.name}`);
  }

  function submit(event: SyntheticEvent) {
    event.preventDefault();
    if (name.trim()) void whileBusy(() => attempt("生成密钥失败", generate));
    else toast.error("请输入密钥名称");
  }

  return (
    <Section icon={Plus} title="生成新 SSH 密钥对">
      <form onSubmit={submit} className="grid items-center gap-3 sm:grid-cols-2">
        <TextField
          required
          mono
          data-autofocus
          label="密钥名称 *"
          placeholder="id_ed25519_prod"
          value={name}
          onChange={setName}
        />
        <SelectField label="加密算法" options={algorithms} value={algorithm} onChange={setAlgorithm} />
        <TextField
          mono
          label="密钥注释 (Comment)"
          placeholder="ops@workstation"
          value={comment}
          onChange={setComment}
        />
        <TextField
          type="password"
          label="私钥保护口令 (Passphrase，可选)"
          placeholder="留空则不设置口令"
          value={passphrase}
          onChange={setPassphrase}
        />
        <Checkbox
          label={sandboxed ? "保存至应用沙箱托管目录 (config/keys)" : "保存至 ~/.ssh 目录"}
          disabled={sandboxed}
          checked={saveToSshDir}
          onChange={setSaveToSshDir}
        />
        <Button type="submit" variant="primary" icon={KeyRound} busy={busy} className="justify-self-end">
          {busy ? "生成中..." : "生成密钥对"}
        </Button>
      </form>
    </Section>
  );
}
