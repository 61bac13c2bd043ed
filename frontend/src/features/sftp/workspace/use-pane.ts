import { useMemo, useState } from "react";
import { toggled } from "@/lib/lists";
import { useAppStore } from "@/store";
import type { Folder } from "./folders";
import { type Entry, filterEntries, type History, type Sort, sortEntries, withVisit } from "./listing";

export type NameRequest = { mode: "mkdir" | "mkfile" } | { mode: "rename"; entry: Entry };

interface Selection {
  paths: ReadonlySet<string>;
  /** Where a range starts. A path, so that it survives sorting. */
  anchor?: string;
}

const nothing: Selection = { paths: new Set() };

function useSelection<E extends Entry>(entries: E[], visible: E[]) {
  const [{ paths, anchor }, setSelection] = useState(nothing);
  const isSelected = ({ path }: E) => paths.has(path);
  const select = (rows: E[], from?: string) =>
    setSelection({ paths: new Set(rows.map(({ path }) => path)), anchor: from });
  return {
    isSelected,
    /** Includes rows that the filter hides. */
    selected: useMemo(() => entries.filter(({ path }) => paths.has(path)), [entries, paths]),
    selectOnly: (entry: E) => select([entry], entry.path),
    selectAll: () => select(visible),
    selectNone: () => setSelection(nothing),
    toggle: ({ path }: E) => setSelection({ paths: toggled(paths, path), anchor: path }),
    selectUpTo(index: number) {
      const found = visible.findIndex(({ path }) => path === anchor);
      const from = found < 0 ? index : found;
      select(visible.slice(Math.min(from, index), Math.max(from, index) + 1), visible[from].path);
    },
  };
}

export type Pane<E extends Entry> = ReturnType<typeof usePane<E>>;

/** All that either pane keeps around its folder: history, filter, order, selection and the name being asked for. */
export function usePane<E extends Entry>(folder: Folder<E>) {
  const [history, setHistory] = useState<History>({ paths: [], position: -1 });
  const [filter, setFilter] = useState("");
  const [sort, setSort] = useState<Sort>({ key: "name", descending: false });
  const [nameRequest, askName] = useState<NameRequest | null>(null);
  const showHidden = useAppStore((state) => state.settings.sftpShowHidden);
  const sorted = useMemo(() => sortEntries(folder.entries, sort), [folder.entries, sort]);
  const visible = useMemo(() => filterEntries(sorted, filter, showHidden), [sorted, filter, showHidden]);
  const selection = useSelection(sorted, visible);

  async function open(path: string, remember: (before: History, opened: string) => History) {
    const opened = await folder.open(path);
    if (opened === undefined) return;
    selection.selectNone();
    askName(null);
    setHistory((before) => remember(before, opened));
    return opened;
  }

  /** Absent at either end of the history. */
  function step(by: 1 | -1) {
    const position = history.position + by;
    const path = history.paths[position];
    return path === undefined ? undefined : () => open(path, (before) => ({ ...before, position }));
  }

  const visibleSelection = () => visible.filter(selection.isSelected);

  return {
    ...selection,
    path: folder.path,
    entries: folder.entries,
    loading: folder.loading,
    refresh: folder.refresh,
    go: (path: string) => open(path, withVisit),
    back: step(-1),
    forward: step(1),
    visible,
    visibleSelection,
    /** The selected entry, when there is exactly one. */
    only: selection.selected.length === 1 ? selection.selected[0] : undefined,
    /** What an action on this row applies to. */
    groupOf: (entry: E) => (selection.isSelected(entry) ? visibleSelection() : [entry]),
    filter,
    setFilter,
    sort,
    sortBy: (key: string) => setSort({ key, descending: key === sort.key && !sort.descending }),
    nameRequest,
    askName,
  };
}
