import type { Terminal } from "@xterm/xterm";
import { appStore, locatePane, type PaneLeaf, type TabRecord, terminalLeaves } from "@/store";

/** What a terminal says of itself when a program asks: its attributes, cursor position, modes, colours and focus. */
// biome-ignore lint/suspicious/noControlCharactersInRegex: reports are control sequences
const terminalReport = /^\x1b(?:\[[?>]?[\d;]*(?:[cnRt]|\$y)|\[[IO]|[\]P][^\x1b]*\x1b\\)$/;

/** The unlocked panes that get what is typed into `paneId`: itself, or all of its tab while that broadcasts. */
export function inputTargets(tab: TabRecord, paneId: string): PaneLeaf[] {
  const { lockedPanes } = appStore.getState();
  return terminalLeaves(tab).filter(
    (leaf) => (tab.broadcastMode || leaf.paneId === paneId) && !lockedPanes[leaf.paneId],
  );
}

/** Sends what the terminal emits to the back end. A dead pane shows in its status, so failed writes stay silent. */
export function forwardInput(paneId: string, term: Terminal): void {
  let lastKey = "";
  term.onKey(({ key }) => {
    lastKey = key;
  });
  term.onData((data) => {
    const { tabs, lockedPanes, writeToPanes } = appStore.getState();
    const found = locatePane(tabs, paneId);
    // A report is for the program that asked: locking must not swallow it, and broadcast must not type it elsewhere.
    const isReport = data !== lastKey && terminalReport.test(data);
    lastKey = "";
    if (!found || (lockedPanes[paneId] && !isReport)) return;
    writeToPanes(isReport ? [found.leaf] : inputTargets(found.tab, paneId), data).catch(() => {});
  });
}
