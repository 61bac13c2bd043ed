import type { SessionKind } from "../records";
import { desktopOr, native, ops, session } from "./routes";

const isDemoTransfer = (taskId: string) => taskId.startsWith("demo-tx-");

/** Only the desktop's own transfers can be paused and resumed. */
async function steerTransfer(command: "sftp_pause_transfer" | "sftp_resume_transfer", taskId: string) {
  return !isDemoTransfer(taskId) && desktopOr(command, { taskId }, false);
}

/** Remote files, transfers and local files. */
export const fileMethods = {
  sftpListDir: (kind: SessionKind, sessionId: string, path: string) =>
    session(kind, "sftp_list_dir", { sessionId, path }),
  sftpMkdir: (kind: SessionKind, sessionId: string, path: string) => session(kind, "sftp_mkdir", { sessionId, path }),
  sftpCreateFile: (kind: SessionKind, sessionId: string, path: string) =>
    session(kind, "sftp_create_file", { sessionId, path }),
  sftpRename: (kind: SessionKind, sessionId: string, oldPath: string, newPath: string) =>
    session(kind, "sftp_rename", { sessionId, oldPath, newPath }),
  sftpChmod: (kind: SessionKind, sessionId: string, path: string, mode: string, recursive = false) =>
    session(kind, "sftp_chmod", { sessionId, path, mode, recursive }),
  sftpDelete: (kind: SessionKind, sessionId: string, path: string, isDir: boolean) =>
    session(kind, "sftp_delete", { sessionId, path, isDir }),
  sftpReadText: (kind: SessionKind, sessionId: string, path: string) =>
    session(kind, "sftp_read_text", { sessionId, path }),
  sftpWriteText: (kind: SessionKind, sessionId: string, path: string, content: string) =>
    session(kind, "sftp_write_text", { sessionId, path, content }),
  sftpSearchRemote: (
    kind: SessionKind,
    sessionId: string,
    baseDir: string,
    query: string,
    searchContent: boolean,
    maxResults = 100,
  ) => ops(kind, "sftp_search_remote", { sessionId, baseDir, query, searchContent, maxResults }),

  /** Resolves with the ids of the queued transfers. */
  sftpUpload: (kind: SessionKind, sessionId: string, localPaths: string[], remoteDir: string) =>
    session(kind, "sftp_upload", { sessionId, localPaths, remoteDir }),
  /** Resolves with the ids of the queued transfers. */
  sftpDownload: (kind: SessionKind, sessionId: string, remotePath: string, localDir: string, isDir: boolean) =>
    session(kind, "sftp_download", { sessionId, remotePath, localDir, isDir }),
  sftpCancelTransfer: (taskId: string) => native("sftp_cancel_transfer", { taskId }, isDemoTransfer(taskId)),
  sftpPauseTransfer: (taskId: string) => steerTransfer("sftp_pause_transfer", taskId),
  sftpResumeTransfer: (taskId: string) => steerTransfer("sftp_resume_transfer", taskId),

  /** Without a path, the home folder. */
  localListDir: (path: string | null = null) => native("local_list_dir", { path }),
  localListRoots: () => native("local_list_roots", {}),
  localMkdir: (path: string) => native("local_mkdir", { path }),
  localRename: (oldPath: string, newPath: string, replace = false) =>
    native("local_rename", { oldPath, newPath, replace }),
  localDelete: (path: string, isDir: boolean) => native("local_delete", { path, isDir }),
};
