import { FitAddon } from "@xterm/addon-fit";
import { Terminal } from "@xterm/xterm";
import { useEffect, useRef } from "react";
import { terminalPalette } from "@/lib/themes";
import { useAppStore } from "@/store";
import "../terminal/terminal.css";
import { pickDisplaySettings, terminalOptions } from "../terminal/options";
import { boundSequenceCounts } from "../terminal/output/bounded-counts";
import { embeddedLinkHandler } from "../terminal/terminal-links";
import { guardViewport } from "../terminal/viewport-guard";
import type { Playback, PlaybackScreen } from "./playback";

/** Sent in line with the output, because `Terminal.reset` would overtake what the terminal has yet to read. */
const fullReset = "\x1bc";

/** Gives the terminal one write at a time, so that dragging the slider skips the positions it has passed. */
function screenOf(term: Terminal): PlaybackScreen {
  let waiting = "";
  let busy = false;
  function flush() {
    if (busy || !waiting) return;
    busy = true;
    const text = waiting;
    waiting = "";
    term.write(text, () => {
      busy = false;
      flush();
    });
  }
  return {
    write(text) {
      waiting += text;
      flush();
    },
    replace(text) {
      waiting = fullReset + text;
      flush();
    },
  };
}

export function ReplayTerminal({ playback }: { playback: Playback }) {
  const box = useRef<HTMLDivElement>(null);
  const display = useAppStore((state) => pickDisplaySettings(state.settings));

  useEffect(() => {
    if (!box.current) return;
    const term = new Terminal({
      ...terminalOptions(display),
      fontSize: Math.max(11, display.fontSize - 1),
      scrollback: 10_000,
      disableStdin: true,
      linkHandler: embeddedLinkHandler(() => term),
    });
    // A recording replays what a server sent, counts without end included.
    boundSequenceCounts(term);
    const fit = new FitAddon();
    term.loadAddon(fit);
    term.open(box.current);
    guardViewport(term);
    // Tab and Escape belong to the dialog.
    term.attachCustomKeyEventHandler(() => false);
    fit.fit();
    const observer = new ResizeObserver(() => fit.fit());
    observer.observe(box.current);
    playback.attach(screenOf(term));
    return () => {
      playback.attach(undefined);
      observer.disconnect();
      term.dispose();
    };
  }, [playback, display]);

  return (
    <div className="min-h-0 grow p-2" style={{ background: terminalPalette(display.terminalTheme).background }}>
      <div ref={box} className="size-full overflow-hidden" />
    </div>
  );
}
