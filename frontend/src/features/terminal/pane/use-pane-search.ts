import type { ISearchOptions, ISearchResultChangeEvent } from "@xterm/addon-search";
import { useEffect, useRef, useState } from "react";
import { focusPane, paneStreams } from "../pane-streams";

export interface SearchQuery extends Required<Pick<ISearchOptions, "caseSensitive" | "wholeWord" | "regex">> {
  text: string;
}

const emptyQuery: SearchQuery = { text: "", caseSensitive: false, wholeWord: false, regex: false };

const decorations: ISearchOptions["decorations"] = {
  matchBackground: "#F59E0B55",
  matchBorder: "#F59E0B88",
  matchOverviewRuler: "#F59E0B",
  activeMatchBackground: "#38BDF8AA",
  activeMatchBorder: "#38BDF8",
  activeMatchColorOverviewRuler: "#38BDF8",
};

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
      addon()?.[method](text, { ...options, decorations });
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
