import { Archive, Download, Upload } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { todayStamp } from "@/lib/format";
import { backend } from "@/platform";
import { useStoreFields } from "@/store";
import { attempt, Button, Checkbox, pickFiles, Section, saveWithToast, TextField, useBusy } from "@/ui";

const bundleParts = [
  ["includeHosts", "主机资产"],
  ["includeSnippets", "命令片段"],
  ["includeSettings", "全局设置"],
  ["includeKnownHosts", "主机指纹库"],
] as const;

function BundleExport() {
  const [parts, setParts] = useState({
    includeHosts: true,
    includeSnippets: true,
    includeSettings: true,
    includeKnownHosts: true,
  });
  const [encrypt, setEncrypt] = useState(false);
  const [passphrase, setPassphrase] = useState("");
  const [busy, whileBusy] = useBusy();

  async function exportBundle() {
    const encryptPassphrase = encrypt ? passphrase.trim() : null;
    if (encryptPassphrase === "") return void toast.error("开启口令加密导出时必须输入备份口令");
    // Secrets leave the vault only under a passphrase.
    await saveWithToast(backend.exportConfigBundle({ ...parts, includeSecrets: encrypt, encryptPassphrase }), {
      fileName: `tessaron-backup-${todayStamp()}.tessaron.json`,
      filters: [{ name: "Tessaron Backup", extensions: ["json"] }],
      success: "已导出配置备份",
      failure: "导出备份失败",
    });
  }

  return (
    <>
      <div className="grid grid-cols-2 gap-2 sm:grid-cols-4">
        {bundleParts.map(([key, label]) => (
          <Checkbox key={key} label={label} checked={parts[key]} onChange={(on) => setParts({ ...parts, [key]: on })} />
        ))}
      </div>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <Checkbox
          label="使用 AES-256-GCM 口令加密导出 (含全部 SSH 密码与私钥)"
          checked={encrypt}
          onChange={setEncrypt}
        />
        {encrypt && (
          <TextField
            hideLabel
            type="password"
            label="备份加密口令"
            placeholder="输入备份加密口令..."
            value={passphrase}
            onChange={setPassphrase}
            className="grow basis-36"
          />
        )}
        <Button variant="primary" icon={Download} busy={busy} onClick={() => whileBusy(exportBundle)}>
          导出全量配置备份
        </Button>
      </div>
    </>
  );
}

function BundleImport() {
  const { importConfigBundle } = useStoreFields("importConfigBundle");
  const [merge, setMerge] = useState(true);
  const [passphrase, setPassphrase] = useState("");
  const [busy, whileBusy] = useBusy();

  async function importBundle() {
    const [file] = await pickFiles(".json,application/json");
    if (!file) return;
    const done = await whileBusy(async () => importConfigBundle(await file.text(), passphrase.trim(), merge));
    const counts = `${done.hostsImported} 台主机、${done.snippetsImported} 条片段、${done.knownHostsImported} 条指纹`;
    toast.success(`已导入 ${counts}${done.settingsUpdated ? " 及全局设置" : ""}`);
  }

  return (
    <>
      <h4 className="border-t pt-3 font-semibold">从备份文件或旧版 hosts.json 恢复配置</h4>
      <div className="flex flex-wrap items-center gap-3">
        <Checkbox label="与现有配置合并 (取消勾选则覆盖替换)" checked={merge} onChange={setMerge} />
        <TextField
          hideLabel
          type="password"
          label="备份解密口令"
          placeholder="若导入加密备份包请在此输入口令..."
          value={passphrase}
          onChange={setPassphrase}
          className="grow basis-36"
        />
        <Button icon={Upload} busy={busy} onClick={() => attempt("导入备份失败", importBundle)}>
          选择备份文件导入
        </Button>
      </div>
    </>
  );
}

export function BundleSection() {
  return (
    <Section icon={Archive} title="全量配置备份与跨机迁移 (.tessaron.json)">
      <BundleExport />
      <BundleImport />
    </Section>
  );
}
