import type { ISearchOptions, ISearchResultChangeEvent } from "@xterm/addon-search";
import { useEffect, useRef, useState } from "react";
import { terminalPalette } from "@/lib/themes";
import { appStore } from "@/store";
import { parseHexColor } from "../highlight-rules";
import { focusPane, paneStreams } from "../pane-streams";

export interface SearchQuery extends Required<Pick<ISearchOptions, "caseSensitive" | "wholeWord" | "regex">> {
  text: string;
}

const emptyQuery: SearchQuery = { text: "", caseSensitive: false, wholeWord: false, regex: false };

const matchColor = "#F59E0B";
const activeMatchColor = "#38BDF8";

/** The terminal ignores the opacity of a match's background, which would hide the text: it is mixed in here. */
function overBackground(color: string, opacity: number): string {
  const below = parseHexColor(terminalPalette(appStore.getState().settings.terminalTheme).background) ?? [];
  const mixed = parseHexColor(color)?.map((value, index) => Math.round(value * opacity + below[index] * (1 - opacity)));
  return `#${mixed?.map((value) => value.toString(16).padStart(2, "0")).join("")}`;
}

const decorations = (): ISearchOptions["decorations"] => ({
  matchBackground: overBackground(matchColor, 1 / 3),
  matchBorder: `${matchColor}88`,
  matchOverviewRuler: matchColor,
  activeMatchBackground: overBackground(activeMatchColor, 2 / 3),
  activeMatchBorder: activeMatchColor,
  activeMatchColorOverviewRuler: activeMatchColor,
});

export type PaneSearch = ReturnType<typeof usePaneSearch>;

/** The state of a pane's search bar, and the ways to drive it. */
export function usePaneSearch(paneId: string) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState(emptyQuery);
  const [result, setResult] = useState<ISearchResultChangeEvent | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const addon = () => paneStreams.get(paneId)?.search;

  useEffect(() => {
    const subscription = paneStreams.get(paneId)?.search.onDidChangeResults(setResult);
    return () => {
      subscription?.dispose();
      paneStreams.get(paneId)?.search.clearDecorations();
    };
  }, [paneId]);

  function clear() {
    addon()?.clearDecorations();
    setResult(null);
  }

  function find(method: "findNext" | "findPrevious", { text, ...options } = query) {
    if (!text) return clear();
    try {
      addon()?.[method](text, { ...options, decorations: decorations() });
    } catch {
      // A regular expression that is still being typed.
      addon()?.clearDecorations();
      setResult({ resultIndex: -1, resultCount: 0 });
    }
  }

  function change(changes: Partial<SearchQuery>) {
    const next = { ...query, ...changes };
    setQuery(next);
    // The add-on would keep the old marks when only an option differs.
    if (next.text === query.text) clear();
    find("findNext", next);
  }

  function show() {
    setOpen(true);
    field.current?.focus();
    field.current?.select();
  }

  function showWith(text: string) {
    show();
    change({ ...emptyQuery, text });
  }

  function hide() {
    clear();
    setOpen(false);
    focusPane(paneId);
  }

  return { open, query, result, field, find, change, show, showWith, hide };
}
