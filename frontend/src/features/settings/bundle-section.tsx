import { Archive, Download, Upload } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { todayStamp } from "@/lib/format";
import { revealHidden } from "@/lib/hidden-characters";
import { type AgentSettingsChoice, backend, type SettingChange } from "@/platform";
import { useStoreFields } from "@/store";
import { attempt, Button, Checkbox, chooseDialog, pickFiles, Section, saveWithToast, TextField, useBusy } from "@/ui";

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

function ChangeList({ changes }: { changes: SettingChange[] }) {
  return (
    <>
      <p>
        这个备份文件会更改谁可以做什么、数据发往何处：MCP 智能体服务 (开关、端口、策略、授权、审批与脱敏)、下载目录、
        主机指纹信任、AI 服务地址与脱敏、云同步端点与账号。请逐项确认：
      </p>
      <ul className="mt-2 max-h-64 space-y-1 overflow-y-auto rounded-md border bg-void p-2 font-mono-code text-2xs">
        {changes.map((change) => (
          <li key={change.key} className="break-all">
            <span className="font-semibold text-primary">{revealHidden(change.key)}</span>
            {": "}
            <span className="text-muted">{revealHidden(change.current)}</span>
            {" → "}
            <span className="text-warning">{revealHidden(change.imported)}</span>
          </li>
        ))}
      </ul>
    </>
  );
}

/** What to do with the changes to the agent server's settings, once the user has seen each, and the changes seen; null
 * to import nothing. */
async function decideAgentChanges(
  rawJson: string,
  passphrase: string,
): Promise<[AgentSettingsChoice, SettingChange[]] | null> {
  const { agentChanges } = await backend.reviewConfigBundle(rawJson, passphrase);
  if (agentChanges.length === 0) return ["ask", agentChanges];
  const choice = await chooseDialog<AgentSettingsChoice>({
    title: "导入会更改权限与信任设置",
    message: <ChangeList changes={agentChanges} />,
    choices: [
      { value: "keep", label: "保留本机设置，导入其余内容", variant: "primary" },
      { value: "take", label: "接受以上更改并导入", variant: "danger" },
    ],
  });
  return choice && [choice, agentChanges];
}

function BundleImport() {
  const { importConfigBundle } = useStoreFields("importConfigBundle");
  const [merge, setMerge] = useState(true);
  const [passphrase, setPassphrase] = useState("");
  const [busy, whileBusy] = useBusy();

  async function importBundle() {
    const [file] = await pickFiles(".json,application/json");
    if (!file) return;
    const done = await whileBusy(async () => {
      const rawJson = await file.text();
      const decided = await decideAgentChanges(rawJson, passphrase.trim());
      return decided && importConfigBundle(rawJson, passphrase.trim(), merge, ...decided);
    });
    if (!done) return;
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
