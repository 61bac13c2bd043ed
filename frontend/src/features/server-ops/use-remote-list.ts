import { useEffect, useMemo } from "react";
import { createStore, useStore } from "zustand";
import type { SessionKind } from "@/platform";
import type { SessionRecord } from "@/store";

export interface RemoteList<Row> {
  /** Null until this session's host has answered. */
  rows: Row[] | null;
  loading: boolean;
  error: string | null;
  reload(): Promise<void>;
  /** Takes rows that are newer than those of any load still on its way. */
  replace(rows: Row[]): void;
}

function createRemoteList<Row>(load: () => Promise<Row[]>, report?: (error: unknown) => void) {
  let newest = 0;
  return createStore<RemoteList<Row>>((set) => ({
    rows: null,
    loading: false,
    error: null,

    async reload() {
      const request = ++newest;
      set({ loading: true, error: null });
      try {
        const rows = await load();
        if (request === newest) set({ rows, loading: false });
      } catch (error) {
        if (request !== newest) return;
        report?.(error);
        set(report ? { loading: false } : { loading: false, rows: null, error: String(error) });
      }
    },

    replace(rows) {
      newest++;
      set({ rows, loading: false });
    },
  }));
}

/**
 * A list that is read from the session's host whenever it turns `live`. Each session starts with a list of its own, so
 * a late answer never shows under another host. A failure takes the rows' place, or else goes to `report` and leaves
 * them. Both functions must keep their identity.
 */
export function useRemoteList<Row>(
  { kind, sessionId }: SessionRecord,
  live: boolean,
  load: (kind: SessionKind, sessionId: string) => Promise<Row[]>,
  report?: (error: unknown) => void,
): RemoteList<Row> {
  const list = useMemo(() => createRemoteList(() => load(kind, sessionId), report), [kind, sessionId, load, report]);
  useEffect(() => {
    if (live) void list.getState().reload();
  }, [list, live]);
  return useStore(list);
}
