import type { ITerminalOptions } from "@xterm/xterm";
import { clamp } from "@/lib/numbers";
import { terminalPalette } from "@/lib/themes";
import type { AppSettings } from "@/platform";

/** The scrollback in lines that a stored value stands for. */
export function normalizeScrollback(value: unknown): number {
  const lines = Number(value);
  if (!Number.isFinite(lines) || lines <= 0) return 10_000;
  return clamp(Math.round(lines), 1000, 100_000);
}

/** The terminal options that follow the settings. */
export function terminalOptions(settings: AppSettings): ITerminalOptions {
  const { fontFamily, fontSize, lineHeight, cursorStyle } = settings;
  // The terminal throws on values that a hand-edited or imported settings file may hold.
  return {
    fontFamily,
    fontSize,
    lineHeight: Math.max(1, lineHeight),
    cursorStyle: cursorStyle === "block" || cursorStyle === "underline" ? cursorStyle : "bar",
    scrollback: normalizeScrollback(settings.terminalScrollback),
    theme: terminalPalette(settings.terminalTheme),
  };
}
