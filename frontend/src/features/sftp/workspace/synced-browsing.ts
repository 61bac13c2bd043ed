import { toast } from "sonner";
import type { Entry } from "./listing";
import { parentPath, pathSegments } from "./paths";

interface Follower {
  path: string;
  entries: Entry[];
  go(path: string): Promise<unknown>;
}

/** Repeats in `other` a step of one level up or down. `side` names that pane to the user. */
export async function mirrorStep(from: string, to: string, other: Follower, side: "本地" | "远程"): Promise<void> {
  if (to === from) return;
  if (parentPath(from) === to) {
    await other.go(parentPath(other.path));
  } else if (parentPath(to) === from) {
    const name = pathSegments(to).at(-1)?.label;
    const twin = other.entries.find((entry) => entry.isDir && entry.name === name);
    if (twin) await other.go(twin.path);
    else toast.info(`同步浏览：${side}不存在目录 "${name}"`);
  }
}
