import { useEffect, useEffectEvent, useLayoutEffect, useRef } from "react";
import { type PaneLeaf, useAppStore } from "@/store";
import { hasOpenLayer, onFocusLeftFree } from "@/ui";
import { ensurePaneStream } from "../create-pane-stream";
import { openPane } from "../open-pane";
import { pickDisplaySettings, terminalOptions } from "../options";
import { filterPaneKey } from "../pane-keys";
import { focusPane, type PaneStreamState, paneStreams } from "../pane-streams";
import { guardViewport } from "../viewport-guard";

/** A hidden terminal measures as nothing, and fitting it would squash its contents. */
function fitIfShown(stream: PaneStreamState | undefined) {
  if (stream?.hostEl.offsetHeight) stream.fit.fit();
}

/** Shows the pane's terminal in the element of the returned ref, and keeps it in step with size and settings. */
export function useTerminal(leaf: PaneLeaf, isActive: boolean, openSearch: () => void) {
  const { paneId, sessionId } = leaf;
  const container = useRef<HTMLDivElement>(null);
  const display = useAppStore((state) => pickDisplaySettings(state.settings));
  const wantsFocus = useAppStore((state) => isActive && !state.appLocked);
  const filterKey = useEffectEvent((event: KeyboardEvent) => filterPaneKey(event, paneId, openSearch));
  const ensureStream = useEffectEvent(() => ensurePaneStream(paneId, sessionId));

  useLayoutEffect(() => {
    if (!container.current) return;
    const stream = ensureStream();
    container.current.replaceChildren(stream.hostEl);
    if (!stream.term.element) {
      stream.term.open(stream.hostEl);
      guardViewport(stream.term);
    }
    stream.term.attachCustomKeyEventHandler((event) => filterKey(event));
    // Observers run once a frame, before it is painted, so the terminal never shows at a stale size.
    const observer = new ResizeObserver(() => fitIfShown(paneStreams.get(paneId)));
    observer.observe(container.current);
    return () => observer.disconnect();
  }, [paneId]);

  useLayoutEffect(() => {
    const stream = paneStreams.get(paneId);
    if (stream) stream.term.options = terminalOptions(display);
    fitIfShown(stream);
  }, [paneId, display]);

  useLayoutEffect(() => {
    const stream = paneStreams.get(leaf.paneId);
    if (stream) openPane(stream, leaf);
  }, [leaf]);

  useEffect(() => {
    if (!wantsFocus) return;
    // A connection may finish while a password is being typed into another one's prompt: it takes the focus later.
    if (!hasOpenLayer()) focusPane(paneId);
    return onFocusLeftFree(() => focusPane(paneId));
  }, [paneId, wantsFocus]);

  return container;
}
