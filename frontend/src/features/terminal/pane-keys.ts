import { keyName } from "@/lib/keyboard";
import { findShortcut } from "../shortcuts/global-shortcuts";
import { copySelection } from "./pane-actions";
import { pasteFromClipboard } from "./paste";

function findPaneCommand(event: KeyboardEvent, paneId: string, openSearch: () => void): (() => unknown) | undefined {
  // Ctrl with Alt is AltGr on Windows, which types characters.
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return undefined;
  const key = keyName(event);
  if (!event.shiftKey) return key === "f" ? openSearch : undefined;
  if (key === "c") return () => copySelection(paneId);
  return key === "v" ? () => pasteFromClipboard(paneId) : undefined;
}

/** The terminal's key filter: false keeps a key from the remote program. */
export function filterPaneKey(event: KeyboardEvent, paneId: string, openSearch: () => void): boolean {
  if (event.type !== "keydown") return true;
  const command = findPaneCommand(event, paneId, openSearch);
  if (!command) return !findShortcut(event);
  event.preventDefault();
  command();
  return false;
}
