import { Cloud, CloudDownload, CloudUpload, RefreshCw, Save } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { formatUnixTime } from "@/lib/format";
import { backend } from "@/platform";
import { appStore, useAppStore } from "@/store";
import {
  attempt,
  Badge,
  Button,
  Checkbox,
  CodeBlock,
  confirmDialog,
  Note,
  Section,
  SelectField,
  TextField,
} from "@/ui";
import { defaultRemoteFileName, findSyncPreset, syncPresets } from "./sync-presets";
import { syncRefusals } from "./sync-refusals";
import { type SyncForm, useSyncForm } from "./use-sync-form";

/** A replayed old revision is taken only when the user, told which it is, asks for it by number. */
async function pull() {
  try {
    return await backend.cloudSyncPull(true);
  } catch (error) {
    const [, remote, seen] = syncRefusals.olderRevision.exec(String(error)) ?? [];
    if (!remote) throw error;
    const restore = await confirmDialog({
      title: "云端版本早于本机",
      message: `云端同步密库为 Rev #${remote}，早于本机已同步的 Rev #${seen}。可能有人把旧版本重新放回了服务器。仅当您确实要恢复这个旧版本时才继续。`,
      confirmLabel: `恢复 Rev #${remote}`,
      danger: true,
    });
    if (!restore) throw error;
    return backend.cloudSyncPull(true, Number(remote));
  }
}

/**
 * A push replaces only what this device has seen. A newer revision from another device is merged first; a file that
 * the passphrase cannot open, or that another device has claimed the write over, is replaced only when the user, told
 * so, says yes.
 */
async function push() {
  try {
    return await backend.cloudSyncPush();
  } catch (error) {
    const text = String(error);
    if (syncRefusals.newerRemote.test(text)) {
      const merge = await confirmDialog({
        title: "云端有更新的版本",
        message: `${text}。继续将先拉取并合并云端的版本，再推送合并后的配置。`,
        confirmLabel: "先拉取合并，再推送",
      });
      if (!merge) throw error;
      await pull();
      return backend.cloudSyncPush();
    }
    const claimed = syncRefusals.claimedRemote.test(text);
    if (!claimed && !syncRefusals.unverifiableRemote.test(text)) throw error;
    const overwrite = await confirmDialog({
      title: claimed ? "另一台设备正在推送" : "无法核对云端版本",
      message: claimed
        ? `${text}。仅当确认没有其他设备在推送时才覆盖：覆盖后，云端现有的文件将被本机配置取代。`
        : `${text}。覆盖后，云端现有的文件将被本机配置取代。`,
      confirmLabel: "以本机配置覆盖云端",
      danger: true,
    });
    if (!overwrite) throw error;
    return backend.cloudSyncPush(true);
  }
}

const requests = { test: backend.cloudSyncTest, push, pull };

type Action = keyof typeof requests | "save";

function Introduction() {
  const { lastSyncAt, lastSyncDirection, lastRevision } = useAppStore((state) => state.settings.cloudSync);
  return (
    <Section
      icon={Cloud}
      title="端到端零知识加密云同步 (WebDAV / 自托管)"
      actions={<Badge tone="success">Argon2id + AES-256-GCM (pwenc:v2)</Badge>}
    >
      <p className="text-secondary leading-relaxed">
        跨 Windows / macOS / Linux / HarmonyOS
        全端安全同步主机库、加密凭据、命令片段与工作区配置。所有数据均在本地使用您的专属同步口令端到端加密后再上传，云端网盘永远无法看到任何明文
        IP、密码或私钥。
      </p>
      {Boolean(lastSyncAt) && (
        <Note className="flex flex-wrap gap-x-5">
          <span>上次同步：{formatUnixTime(lastSyncAt)}</span>
          <span>方向：{lastSyncDirection === "push" ? "推送至云端" : "从云端拉取"}</span>
          <span>版本：Rev #{lastRevision ?? 0}</span>
        </Note>
      )}
    </Section>
  );
}

function Fields({ form: { fields, edit, bind, chooseProvider } }: { form: SyncForm }) {
  const { hasPassword, hasPassphrase } = useAppStore((state) => state.settings.cloudSync);
  const savedMark = (saved: boolean) => (saved ? " (已加密保存)" : "");
  return (
    <div className="grid gap-3 sm:grid-cols-2">
      <SelectField
        label="云存储预设 (WebDAV 提供商)"
        options={syncPresets}
        value={fields.provider}
        onChange={chooseProvider}
      />
      <TextField mono label="远端密库文件名" placeholder={defaultRemoteFileName} {...bind("remoteFileName")} />
      <TextField
        mono
        label="WebDAV 目录地址 / 完整端点 URL *"
        placeholder={syncPresets[0].address}
        hint={findSyncPreset(fields.provider)?.hint}
        className="col-span-full"
        {...bind("endpointUrl")}
      />
      <TextField label="WebDAV 账号（Bearer Token 模式请留空）" placeholder="name@example.com" {...bind("username")} />
      <TextField
        type="password"
        label={`WebDAV 应用密码 / Token${savedMark(hasPassword)}`}
        placeholder={hasPassword ? "已入密库（留空保持不变）" : "输入应用密码或 Bearer Token"}
        {...bind("password")}
      />
      <TextField
        type="password"
        label={`端到端加密同步主口令 (E2EE Passphrase，至少 6 位，多端需保持一致)${savedMark(hasPassphrase)}`}
        placeholder={
          hasPassphrase ? "已入钥匙串密库（留空保持不变）" : "用于本地 Argon2id + AES-256-GCM 加解密的专属口令"
        }
        className="col-span-full"
        {...bind("passphrase")}
      />
      <Checkbox
        label="同步主机密码、私钥与 TOTP（经 E2EE 口令二次加密）"
        checked={fields.syncSecrets}
        onChange={(syncSecrets) => edit({ syncSecrets })}
      />
      <Checkbox
        label="同步界面偏好、工作区与书签"
        checked={fields.syncSettings}
        onChange={(syncSettings) => edit({ syncSettings })}
      />
    </div>
  );
}

function Actions({ form }: { form: SyncForm }) {
  const [running, setRunning] = useState<Action | null>(null);
  const [outcome, setOutcome] = useState("");

  async function save() {
    if (await attempt("保存设置失败", form.save)) {
      toast.success("端到端云同步配置已保存（密码与同步口令均已加密入系统钥匙串密库）");
    }
  }

  async function sync(action: keyof typeof requests) {
    try {
      await form.save();
      const { message } = await requests[action]();
      setOutcome(message);
      toast.success(message);
      await appStore.getState().refreshSettingsFromBackend();
      if (action === "pull") await appStore.getState().refreshHostsFromBackend();
    } catch (error) {
      setOutcome(`失败：${String(error)}`);
      toast.error(String(error));
    }
  }

  const trigger = (action: Action) => ({
    disabled: running !== null,
    busy: running === action,
    async onClick() {
      setRunning(action);
      await (action === "save" ? save() : sync(action));
      setRunning(null);
    },
  });

  return (
    <>
      <div className="flex flex-wrap gap-2 border-t pt-4">
        <Button icon={Save} {...trigger("save")}>
          保存配置
        </Button>
        <Button icon={RefreshCw} className="mr-auto" {...trigger("test")}>
          测试连接
        </Button>
        <Button variant="primary" icon={CloudUpload} {...trigger("push")}>
          {running === "push" ? "加密推送中..." : "加密推送至云端"}
        </Button>
        <Button tone="accent" icon={CloudDownload} {...trigger("pull")}>
          {running === "pull" ? "解密拉取中..." : "从云端拉取并合并"}
        </Button>
      </div>
      {outcome && <CodeBlock>{outcome}</CodeBlock>}
    </>
  );
}

export function SyncTab() {
  const form = useSyncForm();
  return (
    <>
      <Introduction />
      <Fields form={form} />
      <Actions form={form} />
    </>
  );
}
