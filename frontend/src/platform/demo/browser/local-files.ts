import type { DemoCommands } from "../../demo-seam";
import type { LocalFileEntry, LocalRoot } from "../../records";
import { nowSeconds } from "../clock";
import { foldersFirst, lastSegment, moveSubtree, takeSubtree, withoutTrailingSlashes } from "../paths";

type LocalNode = Omit<LocalFileEntry, "name" | "path">;

const roots: LocalRoot[] = [
  { label: "下载 (Downloads)", path: "~/Downloads", kind: "downloads" },
  { label: "桌面 (Desktop)", path: "~/Desktop", kind: "desktop" },
  { label: "主目录 (Home)", path: "~", kind: "home" },
];

const shortNames = new Map([
  ["", "~/Downloads"],
  [".", "~/Downloads"],
  ["Downloads", "~/Downloads"],
  ["Desktop", "~/Desktop"],
]);

const folder = (age: number): LocalNode => ({ isDir: true, size: 0, modifiedTs: nowSeconds() - age });
const file = (size: number, age: number): LocalNode => ({ ...folder(age), isDir: false, size });

/** Whatever has no folder above it lies in the home folder. */
function parentOf(path: string): string {
  const slash = path.lastIndexOf("/");
  return slash > 0 ? path.slice(0, slash) : "~";
}

/** The local side of the two-pane file workspace, in memory. */
export function localFileCommands(): DemoCommands {
  const nodes = new Map([
    ["~/Downloads", folder(500)],
    ["~/Downloads/releases", folder(9400)],
    ["~/Downloads/releases/tessaron-v0.9.0.tar.gz", file(9_840_000, 1200)],
    ["~/Downloads/deploy-bundle.tar.gz", file(18_420_000, 600)],
    ["~/Downloads/nginx-prod.conf", file(4210, 3200)],
    ["~/Downloads/docker-compose.yml", file(1240, 1800)],
    ["~/Desktop", folder(900)],
    ["~/Desktop/ops-runbook.sh", file(860, 4200)],
  ]);

  const entriesOf = (parent: string): LocalFileEntry[] =>
    [...nodes]
      .filter(([path]) => parentOf(path) === parent)
      .map(([path, node]) => ({ name: lastSegment(path), path, ...node }))
      .sort(foldersFirst);

  return {
    local_list_roots: () => roots,

    local_list_dir({ path: requested }) {
      const given = withoutTrailingSlashes(requested?.trim() ?? "");
      const path = shortNames.get(given) ?? given;
      return { path, entries: entriesOf(path) };
    },

    local_mkdir({ path: requested }) {
      const path = withoutTrailingSlashes(requested);
      const name = lastSegment(path);
      if (!name) throw new Error("目录名不能为空");
      if (entriesOf(parentOf(path)).some((entry) => entry.name === name)) throw new Error(`目录 ${name} 已存在`);
      nodes.set(path, folder(0));
    },

    local_rename: ({ oldPath, newPath }) =>
      moveSubtree(nodes, withoutTrailingSlashes(oldPath), withoutTrailingSlashes(newPath)),
    local_delete: ({ path }) => void takeSubtree(nodes, withoutTrailingSlashes(path)),
  };
}
