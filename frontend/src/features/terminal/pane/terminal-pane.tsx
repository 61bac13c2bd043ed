import { type MouseEvent, memo } from "react";
import { terminalPalette } from "@/lib/themes";
import { appStore, type PaneLeaf, useAppStore } from "@/store";
import { cx, openContextMenu } from "@/ui";
import { copySelection } from "../pane-actions";
import { paneStreams } from "../pane-streams";
import { pasteFromClipboard } from "../paste";
import { PaneHeader } from "./pane-header";
import { paneMenu } from "./pane-menu";
import { SearchBar } from "./search-bar";
import { SelectionToolbar, useSelectionToolbar } from "./selection-toolbar";
import { usePaneSearch } from "./use-pane-search";
import { useTerminal } from "./use-terminal";

interface TerminalPaneProps {
  tabId: string;
  leaf: PaneLeaf;
  /** The active pane of the active tab. */
  isActive: boolean;
  isMaximized: boolean;
  broadcastMode: boolean;
}

function frameColor(locked: boolean, broadcastMode: boolean, isActive: boolean): string {
  if (locked) return "border-danger/65";
  if (broadcastMode) return "border-warning/70";
  return isActive ? "border-accent/45" : "border-hairline";
}

export const TerminalPane = memo(({ tabId, leaf, isActive, isMaximized, broadcastMode }: TerminalPaneProps) => {
  const { paneId } = leaf;
  const locked = useAppStore((state) => Boolean(state.lockedPanes[paneId]));
  const background = useAppStore((state) => terminalPalette(state.settings.terminalTheme).background);
  const search = usePaneSearch(paneId);
  const terminal = useTerminal(leaf, isActive, search.show);
  const toolbar = useSelectionToolbar(paneId);
  const activate = () => appStore.getState().setActivePane(tabId, paneId);

  function onRightClick(event: MouseEvent) {
    event.preventDefault();
    if (!appStore.getState().settings.rightClickPaste) openContextMenu(event, paneMenu(leaf, search.show));
    else if (paneStreams.get(paneId)?.term.hasSelection()) copySelection(paneId, { notice: true });
    else void pasteFromClipboard(paneId);
  }

  return (
    <section
      aria-label={leaf.title}
      data-pane-id={paneId}
      style={{ background }}
      onMouseDownCapture={activate}
      onFocus={activate}
      className={cx(
        "flex min-h-0 min-w-0 flex-1 flex-col overflow-hidden border",
        frameColor(locked, broadcastMode, isActive),
      )}
    >
      <PaneHeader {...{ tabId, leaf, locked, isMaximized, broadcastMode, search }} />
      {search.open && <SearchBar search={search} />}
      {/* biome-ignore lint/a11y/noStaticElementInteractions: the terminal inside is the interactive element */}
      <div
        ref={terminal}
        onContextMenu={onRightClick}
        onMouseUp={toolbar.offer}
        className="isolate min-h-0 flex-1 overflow-hidden"
      />
      {toolbar.offered && <SelectionToolbar {...toolbar.offered} onFind={search.showWith} onClose={toolbar.close} />}
    </section>
  );
});
