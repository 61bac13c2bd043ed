import { Bot, FileInput, FileKey, type LucideIcon, Rocket, Server, Sparkles } from "lucide-react";
import { toast } from "sonner";
import type { TextKey } from "@/lib/texts";
import { backend, isNativeRuntime } from "@/platform";
import { appStore, useAppStore, useTexts } from "@/store";
import { Button, cx, Dialog, levels, reportAs, type Tone, toneText, toneWash, useBusy } from "@/ui";

const store = appStore.getState;

const finish = () => store().changeSettings({ onboardingCompleted: true });

async function importSshConfig() {
  await store().importSshConfig();
  await finish();
}

async function importSessionFiles() {
  if (isNativeRuntime()) {
    const paths = await backend.pickXshFiles().catch(reportAs(".xsh 导入失败"));
    if (!paths?.length) return;
    await store().importXshellSessions(paths);
  } else {
    toast.info("请在左侧主机栏菜单中选择本地 .xsh 会话文件导入");
  }
  await finish();
}

function createHost() {
  store().openHostModal();
  return finish();
}

function setUpMcp() {
  store().openSettingsTab("mcp");
  return finish();
}

function tryDemo() {
  store().openDemoSession({ protocol: "ssh", title: "Demo Prod 01" });
  toast.success("已开启交互式沙箱演示终端");
  return finish();
}

interface Step {
  label: TextKey;
  description: string;
  icon: LucideIcon;
  tone: Tone;
  take(): Promise<void>;
}

const steps: Step[] = [
  {
    label: "onboarding.importSsh",
    description: "自动解析 Host、IdentityFile 与 ProxyJump 跳板链，10 秒迁移既有配置。",
    icon: FileKey,
    tone: "accent",
    take: importSshConfig,
  },
  {
    label: "onboarding.importXsh",
    description: "原生支持 UTF-8 / UTF-16LE 会话文件批量导入，自动保留代理与终端类型。",
    icon: FileInput,
    tone: "warning",
    take: importSessionFiles,
  },
  {
    label: "onboarding.newHost",
    description: "支持 SSH（含 2FA/TOTP、SSH Agent、旧设备兼容）、Telnet 与串口 Console。",
    icon: Server,
    tone: "success",
    take: createHost,
  },
  {
    label: "onboarding.setupMcp",
    description: "一键接入 DeepSeek Harness、WorkBuddy、Claude Code、Cursor、Trae、通义灵码。",
    icon: Bot,
    tone: "violet",
    take: setUpMcp,
  },
];

function Onboarding() {
  const { t } = useTexts();
  const [busy, whileBusy] = useBusy();
  return (
    <Dialog
      title={t("onboarding.title")}
      subtitle={t("onboarding.subtitle")}
      icon={Rocket}
      level={levels.onboarding}
      onClose={finish}
      closeOnBackdrop={false}
      bodyClassName="grid gap-3 overflow-y-auto p-5 sm:grid-cols-2"
      footer={
        <>
          <Button variant="ghost" icon={Sparkles} className="mr-auto" onClick={tryDemo}>
            先体验内置沙箱演示终端
          </Button>
          <Button variant="primary" onClick={finish}>
            {t("onboarding.skip")}
          </Button>
        </>
      }
    >
      {steps.map(({ label, description, icon: Icon, tone, take }) => (
        <button
          key={label}
          type="button"
          disabled={busy}
          onClick={() => whileBusy(take)}
          className={cx(
            "flex flex-col gap-1 rounded-xl border p-4 text-left transition-colors enabled:hover:border-current disabled:opacity-50",
            toneText[tone],
          )}
        >
          <span className={cx("mb-2 flex size-8 items-center justify-center rounded-lg border", toneWash[tone])}>
            <Icon size={16} />
          </span>
          <span className="font-semibold text-[13px] text-primary">{t(label)}</span>
          <span className="text-2xs text-secondary">{description}</span>
        </button>
      ))}
    </Dialog>
  );
}

/** The quickest ways to a first host, offered once, after the privacy notice. */
export function OnboardingModal() {
  const due = useAppStore(
    ({ initialized, settings, hosts }) =>
      initialized &&
      settings.privacyConsentAccepted &&
      !settings.onboardingCompleted &&
      hosts.every((host) => host.id.startsWith("demo-")),
  );
  return due && <Onboarding />;
}
