import { readFileSync } from "node:fs";
import { processTree } from "../../tests/support";

const MAPPING = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ (\S+) (\d+)/;
const RESIDENT = /^Rss:\s+(\d+) kB/;

/**
 * What a program and all the processes it started hold in memory, in bytes. A page of a library, a file or memory that
 * they share is counted once, however many of them map it, and whatever other programs on the machine map it too.
 */
export function programResidentBytes(root: number): number {
  let privateKib = 0;
  const sharedKib = new Map<string, number>();
  for (const pid of processTree(root)) {
    const ownShares = new Map<string, number>();
    let share: string | undefined;
    for (const line of smaps(pid)) {
      const mapping = MAPPING.exec(line);
      if (mapping) {
        const [, device, inode] = mapping;
        share = inode === "0" ? undefined : `${device}:${inode}`;
        continue;
      }
      const kib = Number(RESIDENT.exec(line)?.[1] ?? 0);
      if (share === undefined) privateKib += kib;
      else ownShares.set(share, (ownShares.get(share) ?? 0) + kib);
    }
    // Two processes that map the same file mostly hold the same pages of it.
    for (const [key, kib] of ownShares) sharedKib.set(key, Math.max(sharedKib.get(key) ?? 0, kib));
  }
  return (privateKib + [...sharedKib.values()].reduce((sum, kib) => sum + kib, 0)) * 1024;
}

/** None for a process that has just ended. */
function smaps(pid: number): string[] {
  try {
    return readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n");
  } catch {
    return [];
  }
}
