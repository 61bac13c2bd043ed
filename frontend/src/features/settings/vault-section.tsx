import { Lock, ShieldCheck } from "lucide-react";
import { type SyntheticEvent, useState } from "react";
import { toast } from "sonner";
import { backend } from "@/platform";
import { useStoreFields } from "@/store";
import { attempt, Badge, Button, Note, Section, SelectField, TextField, useBusy, useLoaded } from "@/ui";
import { useSettings } from "./use-settings";

const MIN_PIN_LENGTH = 4;

/** The modes in which the operating system guards the vault key. */
const systemProtections: Record<string, string | undefined> = {
  "windows-dpapi": "Windows DPAPI 系统级保护",
  "macos-keychain": "macOS Keychain 系统钥匙串",
  "linux-secret-service": "Linux Secret Service 钥匙串",
  "os-keychain": "Linux Secret Service 钥匙串",
};

const idleTimes = [0, 5, 15, 30, 60].map((value) => ({ value, label: value ? `${value} 分钟无操作` : "关闭自动锁屏" }));

function ProtectionBadge() {
  const system = systemProtections[useLoaded(backend.getAppMeta, null)?.vaultProtectionMode ?? ""];
  return <Badge tone={system ? "success" : "neutral"}>{system ?? "本地 AES-256-GCM (0600)"}</Badge>;
}

function PinForm() {
  const { settings, bind } = useSettings();
  const { adoptSettings, setSettingsOpen, setAppLocked } = useStoreFields(
    "adoptSettings",
    "setSettingsOpen",
    "setAppLocked",
  );
  const [currentPin, setCurrentPin] = useState("");
  const [typedPin, setTypedPin] = useState("");
  const [busy, whileBusy] = useBusy();
  const hasPin = Boolean(settings.appLockPinHash);
  const newPin = typedPin.trim();

  async function submit(event: SyntheticEvent) {
    event.preventDefault();
    // An empty PIN clears the stored one, and where there is none, clearing it does no harm.
    if (newPin && newPin.length < MIN_PIN_LENGTH) return void toast.error("解锁口令至少需要 4 个字符");
    const store = () => adoptSettings(() => backend.setAppLockPin(newPin, currentPin));
    if (!(await whileBusy(() => attempt("设置口令失败：", store)))) return;
    setCurrentPin("");
    setTypedPin("");
    toast.success(newPin ? "工作台解锁口令已生效" : "已清除工作台解锁口令");
  }

  function lockNow() {
    setSettingsOpen(false);
    setAppLocked(true);
  }

  return (
    <form onSubmit={submit} className="flex flex-wrap items-end gap-2.5">
      {hasPin && (
        <TextField
          type="password"
          label="当前口令"
          placeholder="输入旧口令"
          value={currentPin}
          onChange={setCurrentPin}
          className="grow basis-32"
        />
      )}
      <TextField
        type="password"
        label={hasPin ? "新解锁口令 (留空则清除)" : "设置工作台解锁口令 / PIN"}
        placeholder="至少 4 位口令或 PIN"
        value={typedPin}
        onChange={setTypedPin}
        className="grow basis-32"
      />
      <SelectField label="闲置自动锁屏" options={idleTimes} className="w-36" {...bind("vaultLockTimeoutMin")} />
      <Button type="submit" variant="primary" busy={busy}>
        {!hasPin ? "启用锁屏" : newPin ? "更新" : "清除"}
      </Button>
      {hasPin && (
        <Button icon={Lock} title="立即锁定工作台" onClick={lockNow}>
          立即锁定
        </Button>
      )}
    </form>
  );
}

export function VaultSection() {
  return (
    <Section icon={ShieldCheck} title="凭据密库主密钥 & 闲置锁屏" actions={<ProtectionBadge />}>
      <Note>
        {
          "所有密码、私钥与 TOTP 密钥均使用 AES-256-GCM 加密，备份导出已升级为 Argon2id（pwenc:v2）抗暴力破解派生。可在此设置工作台解锁口令（Argon2id 哈希校验）与无操作自动锁屏。"
        }
      </Note>
      <PinForm />
    </Section>
  );
}
