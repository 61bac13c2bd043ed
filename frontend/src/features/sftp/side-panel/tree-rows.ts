import type { SftpEntry } from "@/platform";

export interface TreeRow {
  /** Unique even where links show one folder twice. */
  key: string;
  depth: number;
  /** Absent in the row that stands for an empty folder. */
  entry?: SftpEntry;
  open?: boolean;
}

export interface TreeView {
  listingOf(folder: string): SftpEntry[] | undefined;
  expanded: ReadonlySet<string>;
  showHidden: boolean;
  /** Trimmed and in lower case. */
  filter: string;
}

/** The rows under `root`, top to bottom. An open folder stays while anything in it matches the filter. */
export function treeRows(root: string, { listingOf, expanded, showHidden, filter }: TreeView): TreeRow[] {
  function rowsOf(folder: string, parentKey: string, ancestors: string[]): TreeRow[] {
    const depth = ancestors.length;
    return (listingOf(folder) ?? []).flatMap((entry) => {
      if (!showHidden && entry.name.startsWith(".")) return [];
      const key = `${parentKey}/${entry.name}`;
      // A link may lead back up the tree.
      const open = entry.isDir && expanded.has(entry.path) && !ancestors.includes(entry.path);
      const children = open ? rowsOf(entry.path, key, [...ancestors, entry.path]) : [];
      if (children.length === 0 && !entry.name.toLowerCase().includes(filter)) return [];
      if (open && children.length === 0 && listingOf(entry.path)) children.push({ key: `${key}/`, depth: depth + 1 });
      return [{ key, depth, entry, open }, ...children];
    });
  }
  return rowsOf(root, "", []);
}
