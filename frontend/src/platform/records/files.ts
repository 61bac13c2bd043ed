export interface LocalFileEntry {
  name: string;
  path: string;
  isDir: boolean;
  size: number;
  modifiedTs: number;
}

export interface SftpEntry extends LocalFileEntry {
  isSymlink: boolean;
  linkTarget: string | null;
  permissionsOctal: string;
  permissionsStr: string;
  owner: string;
  group: string;
}

export interface DirListing<Entry = SftpEntry> {
  path: string;
  entries: Entry[];
}

export interface LocalRoot {
  label: string;
  path: string;
  kind: "home" | "desktop" | "downloads" | "drive";
}

export interface RemoteSearchHit {
  path: string;
  lineNumber: number | null;
  preview: string;
  isDir: boolean;
}

export type TransferDirection = "upload" | "download";
export type TransferStatus = "queued" | "running" | "paused" | "completed" | "failed" | "cancelled";

export interface TransferTask {
  taskId: string;
  sessionId: string;
  direction: TransferDirection;
  localPath: string;
  remotePath: string;
  fileName: string;
  bytesTransferred: number;
  totalBytes: number;
  speedBps: number;
  status: TransferStatus;
  error: string | null;
}

export interface FileFilter {
  name: string;
  /** Without dots. */
  extensions: string[];
}

/** Files dragged in from the system; `x` and `y` are CSS pixels in the page. */
export interface NativeFileDropEvent {
  type: "enter" | "over" | "drop" | "leave";
  paths: string[];
  x: number;
  y: number;
}
