import { Download, ExternalLink, RefreshCw } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { isHarmonyBridge, type UpdateCheckResult } from "@/platform";
import { Button, Checkbox, errorMessage, Note, Notice, openLink, Section, SelectField, useBusy } from "@/ui";
import { useSettings } from "../settings/use-settings";
import { makerSite } from "./release-links";
import { channelOf, checkForAppUpdate, useLastUpdateResult } from "./update-check";
import { downloadLabel, mirrorName } from "./update-texts";

const channels = [
  { value: "stable", label: "稳定通道 (stable)" },
  { value: "beta", label: "预览通道 (beta)" },
];

function verdictOf({ mandatoryUpgrade, hasUpdate, latestVersion, currentVersion }: UpdateCheckResult) {
  if (mandatoryUpgrade) return { tone: "danger", headline: `重要安全更新：建议立即升级至 v${latestVersion}` } as const;
  if (hasUpdate) return { tone: "accent", headline: `发现新版本：v${latestVersion}` } as const;
  return { tone: "success", headline: `当前已是最新版本 (v${currentVersion})` } as const;
}

function toastResult(result: UpdateCheckResult) {
  const source = result.source === "maker" ? mirrorName : "GitHub Releases";
  if (result.hasUpdate) toast.info(`发现新版本 v${result.latestVersion}（来源：${source}）`);
  else toast.success(verdictOf(result).headline);
}

function ResultBox({ result }: { result: UpdateCheckResult }) {
  const { tone, headline } = verdictOf(result);
  return (
    <Notice tone={tone}>
      <div className="flex flex-wrap items-baseline justify-between gap-x-3">
        <strong className="font-semibold">{headline}</strong>
        <Note>
          {result.source === "maker" ? makerSite.host : "GitHub"} · {result.channel}
        </Note>
      </div>
      {result.releaseNotes && (
        <p className="mt-1 line-clamp-4 select-text whitespace-pre-line text-secondary">{result.releaseNotes}</p>
      )}
      {result.hasUpdate && (
        <div className="mt-2 flex flex-wrap items-center gap-3">
          {result.assetUrl && (
            <Button variant="primary" size="compact" icon={Download} onClick={() => openLink(result.assetUrl)}>
              {downloadLabel(result.assetSize)}
            </Button>
          )}
          <Button variant="link" icon={ExternalLink} onClick={() => openLink(result.releaseUrl)}>
            打开发布页面
          </Button>
        </div>
      )}
    </Notice>
  );
}

function ManualCheck({ version }: { version: string }) {
  const { settings, bind, bindSwitch } = useSettings();
  const channel = channelOf(settings.updateChannel);
  const result = useLastUpdateResult();
  const [error, setError] = useState("");
  const [checking, whileChecking] = useBusy();

  async function check() {
    setError("");
    try {
      toastResult(await checkForAppUpdate(version, channel));
    } catch (failure) {
      const text = `检查更新失败：${errorMessage(failure)}`;
      setError(text);
      toast.error(text);
    }
  }

  return (
    <>
      <div className="flex flex-wrap items-center gap-3">
        <Checkbox label="启动时检查更新" className="mr-auto" {...bindSwitch("checkUpdates")} />
        <SelectField hideLabel label="更新通道" options={channels} {...bind("updateChannel")} value={channel} />
        <Button icon={RefreshCw} busy={checking} onClick={() => whileChecking(check)}>
          {checking ? "检查中..." : "检查更新"}
        </Button>
      </div>
      {error && <Notice tone="danger">{error}</Notice>}
      {result && <ResultBox result={result} />}
    </>
  );
}

export function UpdateSection({ version }: { version: string }) {
  return (
    <Section icon={RefreshCw} title={`版本更新（优先国内镜像 ${makerSite.host}，自动回退 GitHub）`}>
      {isHarmonyBridge() ? (
        <Note>当前为 HarmonyOS 原生端，请通过华为应用市场官方渠道获取版本更新。</Note>
      ) : (
        <ManualCheck version={version} />
      )}
    </Section>
  );
}
