import { create } from "zustand";
import { backend, isDesktopShell, type UpdateCheckResult } from "@/platform";
import { checkFromBrowser } from "./browser-check";
import { allowedUrlOr } from "./release-links";

/** What the latest successful check has found, for as long as the page lives. */
export const useLastUpdateResult = create<UpdateCheckResult | null>(() => null);

export const channelOf = (setting: string) => (setting === "beta" ? "beta" : "stable");

async function checkFromDesktop(channel: string): Promise<UpdateCheckResult> {
  const result = await backend.checkForUpdate(channel);
  return {
    ...result,
    releaseUrl: allowedUrlOr(result.releaseUrl),
    assetUrl: allowedUrlOr(result.assetUrl, ""),
    source: result.source === "github" ? "github" : "maker",
    channel: channelOf(result.channel),
  };
}

export async function checkForAppUpdate(currentVersion: string, channel = "stable", timeoutMs = 8000) {
  const result = await (isDesktopShell()
    ? checkFromDesktop(channel)
    : checkFromBrowser({ currentVersion, channel, timeoutMs }));
  useLastUpdateResult.setState(result, true);
  return result;
}
