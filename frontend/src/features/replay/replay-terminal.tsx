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
import type { ScreenPiece } from "./cast";
import type { Playback, PlaybackScreen } from "./playback";

/** Sent in line with the output, because `Terminal.reset` would overtake what the terminal has yet to read. */
const fullReset = "\x1bc";

/**
 * Gives the terminal one write at a time, so that dragging the slider skips the positions it has passed. A size
 * waits its turn too: a line is wrapped at the width the recorded terminal had when it was written. A recording
 * that does not say its size is fitted to the box.
 */
function screenOf(term: Terminal, fitToBox: () => void): PlaybackScreen {
  let waiting: ScreenPiece[] = [];
  let busy = false;
  function flush() {
    while (!busy && waiting.length > 0) {
      const piece = waiting.shift() as ScreenPiece;
      if (typeof piece !== "string") {
        term.resize(piece.cols, piece.rows);
        continue;
      }
      busy = true;
      term.write(piece, () => {
        busy = false;
        flush();
      });
    }
  }
  function add(piece: ScreenPiece) {
    const last = waiting.length - 1;
    if (typeof piece === "string" && typeof waiting[last] === "string") waiting[last] += piece;
    else waiting.push(piece);
  }
  return {
    write(piece) {
      add(piece);
      flush();
    },
    replace(pieces, size) {
      waiting = [];
      if (size) add(size);
      else fitToBox();
      add(fullReset);
      for (const piece of pieces) add(piece);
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
    // Only a recording of unknown size follows the box.
    let sized = false;
    const fitToBox = () => {
      sized = false;
      fit.fit();
    };
    const screen = screenOf(term, fitToBox);
    const observer = new ResizeObserver(() => sized || fit.fit());
    observer.observe(box.current);
    playback.attach({
      write: screen.write,
      replace(pieces, size) {
        sized = size !== undefined;
        screen.replace(pieces, size);
      },
    });
    return () => {
      playback.attach(undefined);
      observer.disconnect();
      term.dispose();
    };
  }, [playback, display]);

  return (
    <div className="min-h-0 grow p-2" style={{ background: terminalPalette(display.terminalTheme).background }}>
      <div ref={box} className="size-full overflow-auto" />
    </div>
  );
}
