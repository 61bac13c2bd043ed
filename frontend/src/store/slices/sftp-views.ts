import { coalesced } from "@/lib/coalesced";
import { backend, type LocalFileEntry, type LocalRoot } from "@/platform";
import { keepOldValues } from "../quietly";
import type { Slice } from "../state";
import { makeUiId } from "../ui-id";

const maxLogEntries = 120;

export interface SftpLogEntry {
  id: string;
  timestampMs: number;
  /** A short code such as "UPLOAD" or "L_MKDIR". */
  operation: string;
  detail: string;
  ok: boolean;
}

/** What the SFTP side panel and the two-pane view share. */
export interface SftpViewsSlice {
  localDirPath: string;
  localEntries: LocalFileEntry[];
  localRoots: LocalRoot[];
  /** Newest first. */
  sftpLogs: SftpLogEntry[];
  /** Raised to make the views list their folders again. */
  sftpRefreshTick: number;
  /** By session, the terminal's working directory, which the views follow. */
  sftpTargetPathBySession: Record<string, string>;
  /** Without a path, the home folder. Resolves with the folder now shown, unless it failed or was overtaken. */
  loadLocalDir(path?: string): Promise<string | undefined>;
  /** Lists the shown folder again. */
  refreshLocalDir(): Promise<void>;
  loadLocalRoots(): Promise<void>;
  pushSftpLog(entry: Omit<SftpLogEntry, "id" | "timestampMs">): void;
  clearSftpLogs(): void;
  bumpSftpRefresh(): void;
  setSftpTargetPath(sessionId: string, path: string): void;
}

let lastLocalRequest = 0;

export const sftpViewsSlice: Slice<SftpViewsSlice> = (set, get) => ({
  localDirPath: "",
  localEntries: [],
  localRoots: [],
  sftpLogs: [],
  sftpRefreshTick: 0,
  sftpTargetPathBySession: {},

  async loadLocalDir(path) {
    const request = ++lastLocalRequest;
    const listing = await backend.localListDir(path).catch(keepOldValues);
    if (!listing || request !== lastLocalRequest) return;
    set({ localDirPath: listing.path, localEntries: listing.entries });
    return listing.path;
  },
  refreshLocalDir: coalesced(async () => {
    const listing = await backend.localListDir(get().localDirPath).catch(keepOldValues);
    if (listing && listing.path === get().localDirPath) set({ localEntries: listing.entries });
  }),
  loadLocalRoots: () => backend.localListRoots().then((localRoots) => set({ localRoots }), keepOldValues),

  pushSftpLog(entry) {
    const stamped = { id: makeUiId("slog"), timestampMs: Date.now(), ...entry };
    set(({ sftpLogs }) => ({ sftpLogs: [stamped, ...sftpLogs].slice(0, maxLogEntries) }));
  },
  clearSftpLogs: () => set({ sftpLogs: [] }),
  bumpSftpRefresh: () => set(({ sftpRefreshTick }) => ({ sftpRefreshTick: sftpRefreshTick + 1 })),

  setSftpTargetPath(sessionId, path) {
    const targets = get().sftpTargetPathBySession;
    if (targets[sessionId] !== path) set({ sftpTargetPathBySession: { ...targets, [sessionId]: path } });
  },
});
