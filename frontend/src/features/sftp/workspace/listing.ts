/** The rules of a pane's list, apart from React. */
import type { LocalFileEntry, SftpEntry } from "@/platform";

export type Entry = LocalFileEntry | SftpEntry;

export interface Sort {
  key: string;
  descending: boolean;
}

export const extensionOf = ({ name, isDir }: Entry) => (isDir ? "" : name.slice(name.lastIndexOf(".") + 1));

const typeOf = (entry: Entry) => ("permissionsOctal" in entry ? entry.permissionsOctal : extensionOf(entry));

const compareText = new Intl.Collator().compare;

const orders: Record<string, (a: Entry, b: Entry) => number> = {
  name: (a, b) => compareText(a.name, b.name),
  size: (a, b) => a.size - b.size,
  type: (a, b) => compareText(typeOf(a), typeOf(b)),
  mtime: (a, b) => a.modifiedTs - b.modifiedTs,
};

/** Folders come first in both directions. */
export function sortEntries<E extends Entry>(entries: E[], { key, descending }: Sort): E[] {
  return entries.toSorted((a, b) => Number(b.isDir) - Number(a.isDir) || orders[key](a, b) * (descending ? -1 : 1));
}

export function filterEntries<E extends Entry>(entries: E[], filter: string, showHidden: boolean): E[] {
  const wanted = filter.trim().toLowerCase();
  return entries.filter(({ name }) => (showHidden || !name.startsWith(".")) && name.toLowerCase().includes(wanted));
}

export interface History {
  paths: string[];
  position: number;
}

/** A visit drops what lay ahead. */
export function withVisit({ paths, position }: History, path: string): History {
  const behind = paths.slice(0, position + 1);
  const visited = behind.at(-1) === path ? behind : [...behind, path];
  return { paths: visited, position: visited.length - 1 };
}

export type Difference = "unique" | "newer" | "diff-size";

/** File systems round times differently. */
const clockSlackSeconds = 2;

function differenceOf(entry: Entry, twin: Entry | undefined): Difference | undefined {
  if (!twin) return "unique";
  if (entry.isDir || twin.isDir) return undefined;
  if (entry.modifiedTs > twin.modifiedTs + clockSlackSeconds) return "newer";
  return entry.size === twin.size ? undefined : "diff-size";
}

/** By path, the entries that the other side lacks or has in another state. */
export function differences(entries: Entry[], others: Entry[]): Map<string, Difference> {
  const twins = new Map(others.map((entry) => [entry.name, entry]));
  const found = new Map<string, Difference>();
  for (const entry of entries) {
    const difference = differenceOf(entry, twins.get(entry.name));
    if (difference) found.set(entry.path, difference);
  }
  return found;
}
