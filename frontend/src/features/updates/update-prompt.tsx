import { Download, ShieldAlert, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { localText } from "@/lib/local-text";
import { isDesktopShell, type UpdateCheckResult } from "@/platform";
import { product } from "@/product";
import { appStore, useAppStore } from "@/store";
import { Button, cx, IconButton, openLink, toneText } from "@/ui";
import { channelOf, checkForAppUpdate } from "./update-check";
import { downloadLabel, mirrorName } from "./update-texts";
import { normalizeVersion } from "./versions";

/** Before the first attempt, and before the only other one. */
const ATTEMPT_DELAYS_MS = [1800, 12_000];

const skippedVersion = localText("tessaron.skippedUpdateVersion");

const isNews = ({ hasUpdate, mandatoryUpgrade, latestVersion }: UpdateCheckResult) =>
  hasUpdate && (mandatoryUpgrade || skippedVersion.read() !== latestVersion);

/** Failures are silent. Returns the function that calls the check off. */
function scheduleCheck(channel: string, announce: (result: UpdateCheckResult) => void): () => void {
  let timer = 0;
  let wanted = true;
  function schedule([delay, ...later]: number[]) {
    if (!wanted || delay === undefined) return;
    timer = window.setTimeout(() => {
      checkForAppUpdate(product.version, channel).then(
        (result) => wanted && isNews(result) && announce(result),
        () => schedule(later),
      );
    }, delay);
  }
  schedule(ATTEMPT_DELAYS_MS);
  return () => {
    wanted = false;
    clearTimeout(timer);
  };
}

function UpdateCard({ result, hide }: { result: UpdateCheckResult; hide: () => void }) {
  const { mandatoryUpgrade, latestVersion, currentVersion, source, assetUrl, assetSize, releaseUrl } = result;
  const Icon = mandatoryUpgrade ? ShieldAlert : Download;
  function showDetails() {
    appStore.getState().setAboutOpen(true);
    hide();
  }
  function skip() {
    skippedVersion.write(normalizeVersion(latestVersion));
    hide();
  }
  return (
    <aside
      role="status"
      data-toasts-keep-off
      className="fixed right-4 bottom-8 z-40 w-84 max-w-[calc(100vw-2rem)] space-y-3 rounded-xl border border-strong bg-surface p-3.5 shadow-popover"
    >
      <div className="flex items-start gap-2.5">
        <Icon size={18} className={cx("mt-0.5 shrink-0", toneText[mandatoryUpgrade ? "danger" : "accent"])} />
        <div className="wrap-anywhere min-w-0 grow">
          <h2 className="font-semibold text-[13px]">
            Tessaron {mandatoryUpgrade && "安全更新 "}v{latestVersion} 已发布
          </h2>
          <p className="text-2xs text-secondary">
            当前版本 v{currentVersion} · {source === "maker" ? mirrorName : "GitHub"}
          </p>
        </div>
        <IconButton icon={X} size="sm" label="关闭更新提示" onClick={hide} />
      </div>
      <div className="flex flex-wrap gap-2">
        <Button variant="primary" size="compact" className="grow" onClick={() => openLink(assetUrl || releaseUrl)}>
          {assetUrl ? downloadLabel(assetSize) : "立即下载"}
        </Button>
        <Button size="compact" onClick={showDetails}>
          详情
        </Button>
        {!mandatoryUpgrade && (
          <Button variant="ghost" size="compact" onClick={skip}>
            跳过此版本
          </Button>
        )}
      </div>
    </aside>
  );
}

/** Checks once per start, as soon as that is allowed, and announces what it finds. */
export function UpdatePrompt() {
  const allowed = useAppStore(
    ({ initialized, settings }) => initialized && settings.privacyConsentAccepted && settings.checkUpdates !== false,
  );
  const channel = useAppStore((state) => channelOf(state.settings.updateChannel));
  const started = useRef(false);
  const [result, setResult] = useState<UpdateCheckResult | null>(null);
  useEffect(() => {
    if (!allowed || started.current || !isDesktopShell()) return;
    started.current = true;
    return scheduleCheck(channel, setResult);
  }, [allowed, channel]);
  return result && <UpdateCard result={result} hide={() => setResult(null)} />;
}
