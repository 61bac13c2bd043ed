import { remoteParentPath } from "@/lib/paths";
import { modeToPermissionString } from "@/lib/permissions";
import type { SftpEntry } from "../../records";
import { nowSeconds } from "../clock";
import { homeDir, serverUser } from "../identity";
import { foldersFirst, lastSegment, moveSubtree, takeSubtree, withoutTrailingSlashes } from "../paths";
import { randomBetween } from "../random";
import { seededFiles, seededFolders } from "./seed";

/** A file or folder. Its name and its permission text follow from its path and its mode. */
interface DemoFsNode {
  isDir: boolean;
  size: number;
  permissionsOctal: string;
  modifiedTs: number;
  owner: string;
  content: string;
}

function folderNode(permissionsOctal = "755"): DemoFsNode {
  return { ...fileNode("", permissionsOctal), isDir: true, size: 4096 };
}

function fileNode(content: string, permissionsOctal = "644"): DemoFsNode {
  const size = new TextEncoder().encode(content).length;
  return { isDir: false, size, permissionsOctal, modifiedTs: nowSeconds(), owner: serverUser, content };
}

function seedFilesystem(): Map<string, DemoFsNode> {
  const nodes = new Map<string, DemoFsNode>();
  const seed = (path: string, node: DemoFsNode, age: number) => {
    const owner = path.startsWith(homeDir) || path.startsWith("/var/www") ? serverUser : "root";
    nodes.set(path, { ...node, owner, modifiedTs: node.modifiedTs - age });
  };
  for (const [path, mode] of Object.entries(seededFolders)) seed(path, folderNode(mode), 3600);
  for (const [path, { mode, ...stated }] of Object.entries(seededFiles)) {
    seed(path, { ...fileNode(stated.content, mode), ...stated }, 3600 + randomBetween(0, 86_399));
  }
  return nodes;
}

function toEntry(path: string, { content: _, ...node }: DemoFsNode): SftpEntry {
  return {
    ...node,
    name: lastSegment(path),
    path,
    isSymlink: false,
    linkTarget: null,
    permissionsStr: (node.isDir ? "d" : "-") + modeToPermissionString(node.permissionsOctal),
    group: node.owner,
  };
}

/** The demo server's one file tree, shared by every demo shell and file panel. Nothing here fails. */
export function createRemoteFiles() {
  const fsNodes = seedFilesystem();

  function listChildren(path: string): SftpEntry[] {
    const folder = withoutTrailingSlashes(path) || "/";
    return [...fsNodes]
      .filter(([child]) => child !== "/" && remoteParentPath(child) === folder)
      .map(([child, node]) => toEntry(child, node))
      .sort(foldersFirst);
  }

  function addIfAbsent(path: string, node: DemoFsNode) {
    if (path && !fsNodes.has(path)) fsNodes.set(path, node);
  }

  return {
    listChildren,

    nodeAt: (path: string): Readonly<DemoFsNode> | undefined => fsNodes.get(path),

    sftpMkdir: (path: string) => addIfAbsent(withoutTrailingSlashes(path), folderNode()),

    sftpCreateFile: (path: string) => addIfAbsent(path, fileNode("")),

    sftpRename: (oldPath: string, newPath: string) => moveSubtree(fsNodes, oldPath, newPath),

    sftpChmod(path: string, mode: string) {
      const node = fsNodes.get(path);
      if (node) node.permissionsOctal = mode;
    },

    sftpDelete: (path: string) => void takeSubtree(fsNodes, path),

    sftpReadText: (path: string) => fsNodes.get(path)?.content ?? "",

    sftpWriteText(path: string, content: string) {
      const written = fileNode(content);
      const { size, modifiedTs } = written;
      fsNodes.set(path, { ...(fsNodes.get(path) ?? written), content, size, modifiedTs });
    },
  };
}

export type RemoteFiles = ReturnType<typeof createRemoteFiles>;
