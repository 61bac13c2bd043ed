export const withoutTrailingSlashes = (path: string) => path.replace(/\/+$/, "");

export const lastSegment = (path: string) => path.slice(path.lastIndexOf("/") + 1);

const isWithin = (path: string, root: string) => path === root || path.startsWith(`${root}/`);

/** Removes `root` and everything below it from a tree keyed by path, and returns what it removed. */
export function takeSubtree<Node>(tree: Map<string, Node>, root: string): [string, Node][] {
  const taken = [...tree].filter(([path]) => isWithin(path, root));
  for (const [path] of taken) tree.delete(path);
  return taken;
}

/** Moves `from` and everything below it to `to`, replacing what sits at the same paths. */
export function moveSubtree<Node>(tree: Map<string, Node>, from: string, to: string) {
  for (const [path, node] of takeSubtree(tree, from)) tree.set(to + path.slice(from.length), node);
}

type Listed = { name: string; isDir: boolean };

export const foldersFirst = (a: Listed, b: Listed) => Number(b.isDir) - Number(a.isDir) || a.name.localeCompare(b.name);
