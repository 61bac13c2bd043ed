/** Paths of either pane. A backslash is a separator only in a path that starts with a drive or a share. */
import { joinRemotePath, parentPathAny, remoteParentPath } from "@/lib/paths";

const windowsRoot = /^(?:[a-z]:|\\\\[^\\]+\\[^\\]+)/i;

export function joinPath(folder: string, name: string): string {
  if (!windowsRoot.test(folder)) return joinRemotePath(folder, name);
  return `${folder.replace(/[/\\]+$/, "")}\\${name.replace(/^[/\\]+/, "")}`;
}

export interface Segment {
  label: string;
  path: string;
}

/** The root and each folder down to the path itself. */
export function pathSegments(path: string): Segment[] {
  const windows = path.match(windowsRoot)?.[0];
  const root = windows ?? (path.startsWith("~") ? "~" : "");
  const segments = [{ label: root || "/", path: windows ? `${root}\\` : root || "/" }];
  for (const name of path.slice(root.length).split(windows ? /[/\\]/ : "/")) {
    if (name) segments.push({ label: name, path: joinPath(segments[segments.length - 1].path, name) });
  }
  return segments;
}

/** A root is its own parent. */
export function parentPath(path: string): string {
  if (!path.startsWith("\\\\")) return path.startsWith("/") ? remoteParentPath(path) : parentPathAny(path);
  return pathSegments(path).at(-2)?.path ?? path;
}
