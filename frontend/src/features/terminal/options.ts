import type { ITerminalOptions } from "@xterm/xterm";
import { clamp } from "@/lib/numbers";
import { safeFontFamily } from "@/lib/style-values";
import { terminalPalette } from "@/lib/themes";
import type { AppSettings } from "@/platform";

/** The scrollback in lines that a stored value stands for. */
export function normalizeScrollback(value: unknown): number {
  const lines = Number(value);
  if (!Number.isFinite(lines) || lines <= 0) return 10_000;
  return clamp(Math.round(lines), 1000, 100_000);
}

/** The settings that a terminal follows while it is open. */
export function pickDisplaySettings(settings: AppSettings) {
  const { terminalTheme, fontFamily, fontSize, lineHeight, cursorStyle, terminalScrollback } = settings;
  return { terminalTheme, fontFamily, fontSize, lineHeight, cursorStyle, terminalScrollback };
}

export function terminalOptions(settings: ReturnType<typeof pickDisplaySettings>): ITerminalOptions {
  const { fontFamily, fontSize, lineHeight, cursorStyle } = settings;
  // The terminal throws on values that a hand-edited or imported settings file may hold, and writes the font list into
  // a style sheet as it is.
  return {
    fontFamily: safeFontFamily(fontFamily),
    fontSize,
    lineHeight: Math.max(1, lineHeight),
    cursorStyle: cursorStyle === "block" || cursorStyle === "underline" ? cursorStyle : "bar",
    scrollback: normalizeScrollback(settings.terminalScrollback),
    theme: { ...terminalPalette(settings.terminalTheme), overviewRulerBorder: "#00000000" },
  };
}
