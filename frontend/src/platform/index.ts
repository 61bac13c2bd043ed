import { eventMethods } from "./facade/events";
import { exchangeMethods } from "./facade/exchange";
import { fileMethods } from "./facade/files";
import { opsMethods } from "./facade/ops";
import { recordMethods } from "./facade/records";
import { sessionMethods } from "./facade/sessions";
import { shellMethods } from "./facade/shell";

export { bytesToBase64 } from "./base64";
export { xshFileFilter } from "./facade/shell";
export { forgetEarlyAnswers, isVaultLockedError } from "./gateway";
export type { Unsubscribe } from "./listeners";
export * from "./records";
export type { HarmonyPlatformInfo } from "./runtime";
export {
  getHarmonyPlatformInfo,
  isApplePlatform,
  isDesktopShell,
  isHarmonyBridge,
  isHarmonyMobileDevice,
  isNativeRuntime,
  webViewAgent,
} from "./runtime";
export { defaultHighlightRules, defaultMcpSettings, defaultUiSettings } from "./settings-defaults";
export { readWindowMode } from "./window-mode";

/** The one object through which screens reach the back end and the host. Each method knows who serves it where. */
export const backend = {
  ...recordMethods,
  ...sessionMethods,
  ...fileMethods,
  ...opsMethods,
  ...exchangeMethods,
  ...eventMethods,
  ...shellMethods,
};
