import { invokeBackend } from "../gateway";
import { runBridgeDialog } from "../harmony";
import type { Unsubscribe } from "../listeners";
import type { FileFilter, NativeFileDropEvent } from "../records";
import { desktopShell, harmonyBridge, isDesktopShell } from "../runtime";
import { recordMethods } from "./records";

export const xshFileFilter: FileFilter = { name: "Session File (.xsh)", extensions: ["xsh"] };

/** One of the desktop shell's own operations; null on the other hosts. */
async function shellOperation<Result = null>(name: string, args: object = {}): Promise<Result | null> {
  return ((await desktopShell()?.invoke(`shell:${name}`, args)) ?? null) as Result | null;
}

async function pickPaths(
  options: { multiple: boolean; directory: boolean },
  filter?: FileFilter,
): Promise<string[] | null> {
  const bridge = harmonyBridge();
  if (!bridge?.startPickFiles)
    return shellOperation<string[]>("open_dialog", { ...options, filters: filter && [filter] });
  const optionsJson = JSON.stringify({ ...options, extensions: filter?.extensions });
  const { paths } = await runBridgeDialog((id) => bridge.startPickFiles?.(id, optionsJson));
  return paths?.length ? paths : null;
}

function pickSaveFile(defaultPath?: string, filters?: FileFilter[]) {
  return shellOperation<string>("save_dialog", { defaultPath, filters });
}

/** Resolves with the path written, or null when the user cancelled. */
async function saveTextWithPicker(
  defaultName: string,
  content: string,
  filters?: FileFilter[],
): Promise<string | null> {
  const bridge = harmonyBridge();
  if (bridge?.startPickSaveText) {
    return (await runBridgeDialog((id) => bridge.startPickSaveText?.(id, defaultName, content))).path || null;
  }
  const path = isDesktopShell() ? await pickSaveFile(defaultName, filters) : defaultName;
  if (!path) return null;
  return (await recordMethods.saveTextToPath(path, content)) || path;
}

async function exportLocalFileToSystem(path: string, name: string): Promise<string | null> {
  const bridge = harmonyBridge();
  if (!bridge?.startExportLocalFile) return null;
  return (await runBridgeDialog((id) => bridge.startExportLocalFile?.(id, path, name))).path || null;
}

async function copyText(text: string): Promise<void> {
  if (isDesktopShell()) await shellOperation("write_clipboard", { text });
  else if (!harmonyBridge()?.copyText?.(text)) await navigator.clipboard.writeText(text);
}

/** An empty text when the clipboard is empty or cannot be read. */
async function readText(): Promise<string> {
  if (isDesktopShell()) return (await shellOperation<string>("read_clipboard").catch(() => null)) ?? "";
  const bridge = harmonyBridge();
  const fromHost =
    bridge?.startReadClipboard && (await runBridgeDialog((id) => bridge.startReadClipboard?.(id)).catch(() => null));
  if (fromHost) return fromHost.text ?? "";
  return (await navigator.clipboard?.readText().catch(() => "")) ?? "";
}

const openBrowsingContext = (url: string) => void window.open(url, "_blank", "noopener,noreferrer");

/** Addresses come from terminal output too, so anything but http, https and mailto is ignored. */
async function openUrl(address: string): Promise<void> {
  const url = address.trim();
  if (!/^(https?:\/\/|mailto:)/i.test(url)) return;
  const bridge = harmonyBridge();
  if (isDesktopShell()) await shellOperation("open_url", { url });
  else if (bridge?.openUrl) bridge.openUrl(url);
  else openBrowsingContext(url);
}

/** Resolves with the window's label, or "fallback-tab" on a device that has only one window. */
async function openSftpWindow(sessionId: string | null = null): Promise<string> {
  if (isDesktopShell()) return invokeBackend("open_sftp_window", { sessionId });
  const bridge = harmonyBridge();
  if (bridge) return bridge.openSftpWindow?.(sessionId ?? "") === true ? "sftp-ohos" : "fallback-tab";
  const url = new URL(window.location.href);
  url.searchParams.set("mode", "sftp");
  if (sessionId) url.searchParams.set("session", sessionId);
  else url.searchParams.delete("session");
  openBrowsingContext(url.href);
  return "sftp-browser";
}

/** What the host does for the page: pickers (null when cancelled), the clipboard, addresses and windows. */
export const shellMethods = {
  pickLocalFiles: (directory = false) => pickPaths({ multiple: !directory, directory }),
  pickXshFiles: () => pickPaths({ multiple: true, directory: false }, xshFileFilter),
  pickPrivateKeyFile: async () => (await pickPaths({ multiple: false, directory: false }))?.[0] ?? null,
  pickSaveFile,
  saveTextWithPicker,
  exportLocalFileToSystem,
  copyText,
  readText,
  openUrl,
  openSftpWindow,
  async minimizeWindow() {
    await shellOperation("minimize");
  },
  async toggleMaximizeWindow() {
    await shellOperation("toggle_maximize");
  },
  /** Fills the screen with the window, or gives it back its place. */
  async setWindowFullscreen(on: boolean) {
    if (isDesktopShell()) await shellOperation("set_fullscreen", { on });
    else if (on) await document.documentElement.requestFullscreen?.();
    else if (document.fullscreenElement) await document.exitFullscreen();
  },
  async closeWindow() {
    harmonyBridge()?.closeWindow?.();
    await shellOperation("close");
  },
  /** For each font family, whether the desktop's web view draws with it; null on the other hosts. */
  drawnFontFamilies: (families: string[]) => shellOperation<boolean[]>("drawn_font_families", { families }),
  setWindowTheme: (theme: string) => harmonyBridge()?.setWindowTheme?.(theme),
  setCanConsumeBack: (wanted: boolean) => harmonyBridge()?.setCanConsumeBack?.(wanted),
  subscribeNativeFileDrop: async (handler: (event: NativeFileDropEvent) => void): Promise<Unsubscribe> =>
    desktopShell()?.listen("shell:file-drop", handler) ?? (() => {}),
};
