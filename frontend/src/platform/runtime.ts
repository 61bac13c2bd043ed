/** Tells apart the three hosts of the page: the desktop shell, the HarmonyOS bridge and a plain browser. */
import type { Unsubscribe } from "./listeners";

/** Injected by the desktop program before any script of the page runs. */
export interface DesktopShell {
  label: string;
  /** Rejects with the bare error text. */
  invoke(command: string, args?: object): Promise<unknown>;
  listen(event: string, handler: (payload: never) => void, options?: ListenOptions): Unsubscribe;
}

export interface ListenOptions {
  /** "terminal-data" may then bring output as text. */
  takesText?: boolean;
}

/** The JSON text `{"ok":false,"error":...}` refuses at once; anything else promises a result event. */
export type ImmediateReply = string | null | undefined;

/** Injected by the HarmonyOS host. It has `startCommand`, `invokeCommand` or both. */
export interface HarmonyBridge {
  pollEvents(): string | null | undefined;
  getPlatformInfo?(): string | null | undefined;
  startCommand?(id: string, command: string, argsJson: string): ImmediateReply;
  invokeCommand?(command: string, argsJson: string): string | Promise<string>;
  startPickFiles?(id: string, optionsJson: string): ImmediateReply;
  startReadClipboard?(id: string): ImmediateReply;
  startPickSaveText?(id: string, fileName: string, content: string): ImmediateReply;
  startExportLocalFile?(id: string, path: string, fileName: string): ImmediateReply;
  copyText?(text: string): boolean;
  closeWindow?(): void;
  setWindowTheme?(theme: string): void;
  setCanConsumeBack?(wanted: boolean): void;
  openSftpWindow?(sessionId: string): boolean;
  openUrl?(url: string): void;
}

export interface HarmonyPlatformInfo {
  deviceType?: string;
  launchMode?: string;
  initialSession?: string;
}

declare global {
  interface Window {
    __TESSARON__?: DesktopShell;
    __TESSARON_OHOS__?: HarmonyBridge;
    /** Answers to the start's first commands, asked for before the page's scripts had loaded. */
    __TESSARON_EARLY__?: Map<string, Promise<unknown>>;
    /** Called by the HarmonyOS host on a back gesture; true when the page closed something. */
    __TESSARON_HANDLE_BACK__?: () => boolean;
  }
}

export const desktopShell = (): DesktopShell | undefined => globalThis.window?.__TESSARON__;

/** The desktop wins when both objects are present. */
export const harmonyBridge = (): HarmonyBridge | undefined =>
  desktopShell() ? undefined : globalThis.window?.__TESSARON_OHOS__;

export const isDesktopShell = (): boolean => Boolean(desktopShell());
export const isHarmonyBridge = (): boolean => Boolean(harmonyBridge());
export const isNativeRuntime = (): boolean => isDesktopShell() || isHarmonyBridge();

/** Apple systems show ⌘ for the command key and keep the window buttons on the left. */
export const isApplePlatform = (): boolean => /Mac|iPhone|iPad|iPod/i.test(navigator.platform || navigator.userAgent);

/** The web view's own name and version, for reports that the user sends. */
export const webViewAgent = (): string => navigator.userAgent;

export function getHarmonyPlatformInfo(): HarmonyPlatformInfo | null {
  try {
    return JSON.parse(harmonyBridge()?.getPlatformInfo?.() || "null");
  } catch {
    return null;
  }
}

export function isHarmonyMobileDevice(): boolean {
  return ["default", "tablet", "phone"].includes(getHarmonyPlatformInfo()?.deviceType ?? "");
}
