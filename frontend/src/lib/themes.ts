/** The interface theme and the terminal palette: two independent settings. */
import { terminalThemes } from "./terminal-themes";

export { type TerminalThemeEntry, terminalThemes } from "./terminal-themes";

export interface UiThemeOption {
  id: string;
  label: string;
  /** The theme's accent colour. */
  dot: string;
}

export const uiThemes: UiThemeOption[] = [
  { id: "light", label: "Nordic Paper (明亮)", dot: "#0284C7" },
  { id: "obsidian", label: "Obsidian Slate", dot: "#38BDF8" },
  { id: "amber", label: "Midnight Amber", dot: "#F59E0B" },
];

const LIGHT_TERMINAL = "nord-light";
const DARK_TERMINAL = "orvane-obsidian";

export function terminalPalette(id: string) {
  return terminalThemes[Object.hasOwn(terminalThemes, id) ? id : DARK_TERMINAL].theme;
}

/**
 * Only a theme of the list reaches the page's styles; any other name stands for the light one. Gives the theme
 * applied, which the window is to take as well.
 */
export function applyUiTheme(id: string): string {
  const known = uiThemes.some((theme) => theme.id === id) ? id : "light";
  document.documentElement.dataset.theme = known;
  return known;
}

/** The two theme settings. */
interface Themes {
  theme: string;
  terminalTheme: string;
}

/** The next interface theme. The terminal follows between light and dark unless the user chose another palette. */
export function nextThemes(current: Themes): Themes {
  const theme = uiThemes[(uiThemes.findIndex(({ id }) => id === current.theme) + 1) % uiThemes.length].id;
  const follows = current.terminalTheme === LIGHT_TERMINAL || current.terminalTheme === DARK_TERMINAL;
  const matching = theme === "light" ? LIGHT_TERMINAL : DARK_TERMINAL;
  return { theme, terminalTheme: follows ? matching : current.terminalTheme };
}
