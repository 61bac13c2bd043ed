import { toast } from "sonner";
import { backend } from "@/platform";
import { appStore, locatePane, terminalLeaves } from "@/store";
import { paneStreams } from "./pane-streams";

/** A lone CR runs a line just as LF does, so it counts as a line break. */
export const splitLines = (text: string): string[] => text.split(/\r\n|\r|\n/);

/** The text as typed: the Enter key sends CR. */
export const withEnterKeys = (text: string): string => splitLines(text).join("\r");

export const asSingleLine = (text: string): string => text.replace(/\r?\n+|\r/g, " ").trim();

/** Hands a text of several lines to the confirmation dialog, when the user wants to be asked. True when it did. */
export function askBeforePasting(paneId: string, text: string): boolean {
  const { settings, setPendingMultilinePaste } = appStore.getState();
  const lineCount = splitLines(text).length;
  const ask = settings.pasteConfirmMultiline && lineCount > 1;
  if (ask) setPendingMultilinePaste({ paneId, text, lineCount });
  return ask;
}

function pasteThroughTerminal(paneId: string, text: string) {
  const term = paneStreams.get(paneId)?.term;
  // A text that holds the closing bracket of a bracketed paste would have its rest run as typed input.
  term?.paste(text.replaceAll("\x1b[201~", "␛[201~"));
  term?.focus();
}

export function pasteIntoPane(paneId: string, text: string): void {
  if (!text) return;
  if (appStore.getState().lockedPanes[paneId]) toast.warning("当前窗格已锁定输入，请先解锁 (Alt+L)");
  else if (!askBeforePasting(paneId, text)) pasteThroughTerminal(paneId, text);
}

export async function pasteFromClipboard(paneId: string): Promise<void> {
  try {
    pasteIntoPane(paneId, await backend.readText());
  } catch {
    toast.error("读取剪贴板失败，请检查权限或使用 Ctrl+Shift+V");
  }
}

/** Sends a paste that the user has confirmed. */
export async function sendConfirmedPaste(paneId: string, text: string): Promise<void> {
  const { tabs, lockedPanes, writeToPanes } = appStore.getState();
  const tab = locatePane(tabs, paneId)?.tab;
  if (lockedPanes[paneId]) {
    toast.warning("目标窗格已锁定输入，无法粘贴");
  } else if (tab?.broadcastMode) {
    // Only each pane's own program knows whether it wants paste brackets, so a broadcast goes without them.
    const unlocked = terminalLeaves(tab).filter((leaf) => !lockedPanes[leaf.paneId]);
    await writeToPanes(unlocked, withEnterKeys(text));
  } else {
    pasteThroughTerminal(paneId, text);
  }
}
