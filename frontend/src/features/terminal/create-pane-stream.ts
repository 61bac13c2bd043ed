import { FitAddon } from "@xterm/addon-fit";
import { SearchAddon } from "@xterm/addon-search";
import { WebLinksAddon } from "@xterm/addon-web-links";
import { Terminal } from "@xterm/xterm";
import { toast } from "sonner";
import { backend } from "@/platform";
import { appStore, locatePane } from "@/store";
import { sayInPane } from "./open-pane";
import { terminalOptions } from "./options";
import { boundSequenceCounts } from "./output/bounded-counts";
import { normalizeEncoding } from "./output/encoding";
import { PaneOutput } from "./output/pane-output";
import { forwardInput } from "./pane-input";
import { type PaneStreamState, paneStreams } from "./pane-streams";
import { pasteIntoPane } from "./paste";
import { embeddedLinkHandler, mailLinkProvider, openTextLink, textLinkHover } from "./terminal-links";
import { TransferDetector } from "./transfer/transfer-detector";
import "./terminal.css";

const copyOnSelectDelayMs = 150;
const bellToastIntervalMs = 4000;

function copyOnSelect(term: Terminal, isLive: () => boolean) {
  let timer: ReturnType<typeof setTimeout>;
  term.onSelectionChange(() => {
    clearTimeout(timer);
    // Searching selects each match, and must not overwrite the clipboard: it does so from the search field.
    if (document.activeElement !== term.textarea) return;
    timer = setTimeout(() => {
      if (!isLive() || !appStore.getState().settings.copyOnSelect || !term.hasSelection()) return;
      backend.copyText(term.getSelection()).catch(() => {});
    }, copyOnSelectDelayMs);
  });
}

function announceBells(paneId: string, term: Terminal) {
  let lastToastAt = 0;
  term.onBell(() => {
    const { tabs, activeTabId, settings, markTabBell } = appStore.getState();
    const found = locatePane(tabs, paneId);
    if (!found || found.tab.id === activeTabId || !settings.bellNotificationEnabled) return;
    markTabBell(found.tab.id);
    if (Date.now() - lastToastAt <= bellToastIntervalMs) return;
    lastToastAt = Date.now();
    toast.info(`后台终端响铃：${found.leaf.title}`, { duration: 3200 });
  });
}

function createHostElement(paneId: string): HTMLElement {
  const hostEl = document.createElement("div");
  hostEl.className = "size-full";
  const interceptPaste = (event: ClipboardEvent) => {
    event.preventDefault();
    event.stopPropagation();
    pasteIntoPane(paneId, event.clipboardData?.getData("text/plain") ?? "");
  };
  hostEl.addEventListener("paste", interceptPaste, { capture: true });
  return hostEl;
}

/**
 * The pane's terminal, made on first use. Its handlers last as long as it does rather than as long as a view:
 * a pane behind a maximised one still answers its program and rings its bell.
 */
export function ensurePaneStream(paneId: string, sessionId: string): PaneStreamState {
  const existing = paneStreams.get(paneId);
  if (existing) return existing;
  const { settings, sessions } = appStore.getState();
  const term = new Terminal({
    ...terminalOptions(settings),
    cursorBlink: true,
    // The ruler shows where the search's matches lie, and its width is also the scroll bar's.
    overviewRuler: { width: 6 },
    // The search add-on's decorations are still a proposed interface.
    allowProposedApi: true,
    linkHandler: embeddedLinkHandler(() => term),
  });
  boundSequenceCounts(term);
  const stream: PaneStreamState = {
    term,
    fit: new FitAddon(),
    search: new SearchAddon(),
    hostEl: createHostElement(paneId),
    output: new PaneOutput(term, normalizeEncoding(sessions[sessionId]?.encoding), (paused) => {
      void backend.setPaneFlowPaused(paneId, paused);
    }),
  };
  if (sessions[sessionId]?.kind !== "local") {
    stream.output.transferFilter = new TransferDetector(
      paneId,
      (text) => stream.output.notice(() => text),
      (line) => sayInPane(stream, line),
    );
  }
  for (const addon of [
    stream.fit,
    stream.search,
    new WebLinksAddon(
      openTextLink,
      textLinkHover(() => term),
    ),
  ])
    term.loadAddon(addon);
  term.registerLinkProvider(mailLinkProvider(() => term));
  forwardInput(paneId, term);
  announceBells(paneId, term);
  copyOnSelect(term, () => paneStreams.get(paneId) === stream);
  term.onResize(({ cols, rows }) => stream.link?.resize(cols, rows));
  paneStreams.set(paneId, stream);
  return stream;
}
