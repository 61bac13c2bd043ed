import { Gauge } from "lucide-react";
import { useEffect, useEffectEvent, useState } from "react";
import { resolveLocale } from "@/lib/texts";
import { backend, isDesktopShell, type LocalShellProfile } from "@/platform";
import { Checkbox, Note, NumberField, Section, SelectField, TextField, useLoaded } from "@/ui";
import { normalizeScrollback } from "../terminal/options";
import { DataFolderSection } from "./data-folder-section";
import { ThemePickers } from "./theme-pickers";
import { useSettings } from "./use-settings";

const locales = [
  { value: "zh-CN", label: "简体中文 (zh-CN)" },
  { value: "en-US", label: "English (en-US)" },
];
const cursorStyles = [
  { value: "bar", label: "竖线 (Bar)" },
  { value: "block", label: "方块 (Block)" },
  { value: "underline", label: "下划线 (Underline)" },
];
const scrollbacks = [1000, 5000, 10_000, 20_000, 50_000, 100_000].map((value) => ({
  value,
  label: value.toLocaleString("en-US"),
}));
const chunkSizes = [64, 128, 256, 512, 1024].map((value) => ({
  value,
  label: value === 256 ? "256 KB (默认)" : `${value} KB`,
}));

/** Offered when the back end cannot say which shells there are. */
const usualShells = [
  { value: "auto", label: "自动检测 (默认)" },
  { value: "pwsh", label: "PowerShell 7 (pwsh)" },
  { value: "powershell", label: "Windows PowerShell 5.1" },
  { value: "cmd", label: "命令提示符 (CMD)" },
  { value: "wsl", label: "WSL (Linux 子系统)" },
  { value: "git-bash", label: "Git Bash" },
];

/** The largest value that the settings file can hold. */
const MAX_SPEED_LIMIT = 2 ** 32 - 1;

function LocalShellField() {
  const { value, onChange } = useSettings().bind("localShell");
  const found = useLoaded<LocalShellProfile[]>(backend.listAvailableLocalShells, []).map(
    ({ id, label, available }) => ({
      value: id,
      label: available ? label : `${label} (未安装)`,
      disabled: !available,
    }),
  );
  return (
    <SelectField
      label="本地终端 Shell（PowerShell / CMD / WSL / Git Bash）"
      options={found.length > 0 ? found : usualShells}
      value={value || "auto"}
      onChange={onChange}
    />
  );
}

/** Half a path is no folder, so this one is saved only when the field is left, also by closing the dialog. */
function DownloadFolderField() {
  const { value: stored, onChange: save } = useSettings().bind("defaultDownloadDir");
  const [draft, setDraft] = useState<string | null>(null);
  function commit() {
    if (draft !== null && draft.trim() !== stored) save(draft.trim());
    setDraft(null);
  }
  const commitOnClose = useEffectEvent(commit);
  useEffect(() => () => commitOnClose(), []);
  return (
    <TextField
      mono
      label="默认 SFTP / ZMODEM 本地下载目录"
      value={draft ?? stored}
      onChange={setDraft}
      onBlur={commit}
      onKeyDown={(event) => event.key === "Enter" && !event.nativeEvent.isComposing && event.currentTarget.blur()}
    />
  );
}

export function GeneralTab() {
  const { settings, bind, bindSwitch } = useSettings();
  return (
    <>
      <div className="grid items-end gap-x-4 gap-y-3 sm:grid-cols-[1fr_2fr]">
        <SelectField
          label="界面语言 (Interface Language)"
          options={locales}
          {...bind("locale")}
          value={resolveLocale(settings.locale)}
        />
        <Checkbox
          label="匿名使用统计（默认关闭；同意后仅记录脱敏功能频次，绝不采集主机、命令或凭据）"
          className="sm:pb-2"
          {...bindSwitch("anonymousAnalytics")}
        />
      </div>
      <ThemePickers />
      <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
        <NumberField label="终端字号 (px)" min={10} max={24} {...bind("fontSize")} />
        <SelectField label="光标样式" options={cursorStyles} {...bind("cursorStyle")} />
        <NumberField label="监控采样间隔 (ms)" min={1000} max={10_000} step={500} {...bind("telemetryIntervalMs")} />
        <SelectField
          label="回滚缓冲 (行)"
          title="每个终端面板保留的历史行数；行数越多，占用内存越多"
          options={scrollbacks}
          {...bind("terminalScrollback")}
          value={normalizeScrollback(settings.terminalScrollback)}
        />
      </div>
      <div className="grid grid-cols-3 gap-3">
        <NumberField label="CPU 告警阈值 (%)" min={50} max={99} fallback={85} {...bind("alertCpuThreshold")} />
        <NumberField label="内存告警阈值 (%)" min={50} max={99} fallback={90} {...bind("alertMemThreshold")} />
        <NumberField label="磁盘告警阈值 (%)" min={50} max={99} fallback={90} {...bind("alertDiskThreshold")} />
      </div>
      <Checkbox
        label={"后台终端响铃 (BEL \\x07) 时在标签栏高亮并弹出提醒（适合编译/备份完成通知）"}
        {...bindSwitch("bellNotificationEnabled")}
      />
      <div className="grid gap-3 sm:auto-cols-fr sm:grid-flow-col">
        <DownloadFolderField />
        {isDesktopShell() && <LocalShellField />}
      </div>
      <Section icon={Gauge} title="SFTP 传输引擎参数（支持 .part 断点续传）" actions={<Note>中断后重试自动续传</Note>}>
        <div className="grid grid-cols-3 gap-3">
          <NumberField label="最大并发数 (1–16)" min={1} max={16} fallback={3} {...bind("sftpConcurrency")} />
          <SelectField label="分块大小 (KB)" options={chunkSizes} {...bind("sftpChunkSizeKb")} />
          <NumberField
            label="传输限速 (KB/s · 0不限)"
            min={0}
            max={MAX_SPEED_LIMIT}
            step={256}
            {...bind("sftpSpeedLimitKbps")}
          />
        </div>
      </Section>
      <DataFolderSection />
    </>
  );
}
