import { getHarmonyPlatformInfo } from "./runtime";

/** What this page was opened as: the main window, or the detached SFTP window with the session to show first. */
export function readWindowMode(): { standalone: boolean; initialSessionId: string } {
  const query = new URLSearchParams(location.search);
  const info = getHarmonyPlatformInfo();
  return {
    standalone: query.get("mode") === "sftp" || info?.launchMode === "sftp",
    initialSessionId: query.get("session") ?? info?.initialSession ?? "",
  };
}
