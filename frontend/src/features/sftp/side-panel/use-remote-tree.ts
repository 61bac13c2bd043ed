import { useEffect, useEffectEvent, useMemo, useRef, useState } from "react";
import { toggled } from "@/lib/lists";
import { joinRemotePath } from "@/lib/paths";
import { backend, type SftpEntry } from "@/platform";
import { type SessionRecord, useAppStore } from "@/store";
import { reportAs } from "@/ui";
import { useRemoteRefresh, useTerminalFolder } from "../follow-store";
import { treeRows } from "./tree-rows";

function expandRemote(text: string, homeDir: string): string {
  if (!text.trim()) return "/";
  if (!homeDir || homeDir === "~") return text;
  if (text.trim() === "~") return homeDir.replace(/(.)\/+$/, "$1");
  return text.trimStart().startsWith("~/") ? joinRemotePath(homeDir, text.trimStart().slice(2)) : text;
}

interface Listings {
  byPath: ReadonlyMap<string, SftpEntry[]>;
  /** The server's name for each folder that was asked for, which differs where a link led there. */
  resolved: ReadonlyMap<string, string>;
}

export type RemoteTree = ReturnType<typeof useRemoteTree>;

/** The listed folders of one session, and which of them are open. */
export function useRemoteTree(session: SessionRecord) {
  const [current, setCurrent] = useState("/");
  const [listings, setListings] = useState<Listings>({ byPath: new Map(), resolved: new Map() });
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [loading, setLoading] = useState<readonly string[]>([]);
  const [selected, select] = useState<SftpEntry | null>(null);
  const [filter, setFilter] = useState("");
  const showHidden = useAppStore((state) => state.settings.sftpShowHidden);
  const lastNavigation = useRef(0);

  /** Resolves with the server's name for the folder, unless the listing failed. */
  async function load(path: string): Promise<string | undefined> {
    setLoading((paths) => [...paths, path]);
    const listing = await backend.sftpListDir(session.kind, session.sessionId, path).catch(reportAs("SFTP 读取失败"));
    setLoading((paths) => paths.toSpliced(paths.indexOf(path), 1));
    if (!listing) return;
    setListings(({ byPath, resolved }) => ({
      byPath: new Map(byPath).set(listing.path, listing.entries),
      resolved: new Map(resolved).set(path, listing.path),
    }));
    return listing.path;
  }

  async function navigate(text: string): Promise<string | undefined> {
    const navigation = ++lastNavigation.current;
    const path = await load(expandRemote(text, session.homeDir));
    if (!path || navigation !== lastNavigation.current) return;
    setCurrent(path);
    setExpanded((paths) => new Set(paths).add(path));
    return path;
  }

  function toggle(path: string) {
    if (!expanded.has(path) && !listings.resolved.has(path) && !listings.byPath.has(path)) void load(path);
    setExpanded(toggled(expanded, path));
  }

  const rows = useMemo(() => {
    const listingOf = (path: string) => listings.byPath.get(listings.resolved.get(path) ?? path);
    return treeRows(current, { listingOf, expanded, showHidden, filter: filter.trim().toLowerCase() });
  }, [current, listings, expanded, showHidden, filter]);

  /** The current folder and the open ones in it. */
  async function refresh() {
    const open = rows.flatMap(({ entry, open }) => (entry && open ? [entry.path] : []));
    await Promise.all([...new Set([current, ...open])].map(load));
  }

  const goHome = useEffectEvent(() => void navigate(session.homeDir || "~"));
  useEffect(() => goHome(), []);
  useRemoteRefresh(refresh);
  useTerminalFolder(session.sessionId, (path) => expandRemote(path, session.homeDir) !== current && navigate(path));

  // A folder that is out of sight, or gone, must not receive new files.
  const target = selected?.isDir && rows.some(({ entry }) => entry?.path === selected.path) ? selected.path : current;

  return { current, target, rows, loading, selected, select, filter, setFilter, load, navigate, toggle, refresh };
}
