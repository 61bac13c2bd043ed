import { closeSync, openSync, readFileSync, readSync } from "node:fs";
import { processTree } from "../../tests/support";

const MAPPING = /^([0-9a-f]+)-([0-9a-f]+) \S+ ([0-9a-f]+) (\S+) (\d+)/;
const RESIDENT = /^Rss:\s+(\d+) kB/;
const PAGE = 4096;
/** Bits of a page's entry in /proc/<pid>/pagemap, which any user may read of their own processes. */
const PRESENT = 1n << 63n;
const FILE_OR_SHARED = 1n << 61n;

interface Mapping {
  start: number;
  end: number;
  /** Where in its file the mapping begins; of no use to memory that no file backs. */
  offset: number;
  /** The device and inode of what backs it, none for private memory of the process. */
  backing?: string;
}

/**
 * What a program and all the processes it started hold in memory, in bytes: each page that is resident counted once.
 * A page of a library, a font or shared memory counts once however many mappings of however many of the processes
 * reach it (and whatever other programs on the machine map it too); a page that a process has copied on writing to
 * it, and memory of its own, count for that process.
 */
export function programResidentBytes(root: number): number {
  let privateBytes = 0;
  const sharedPages = new Set<string>();
  for (const pid of processTree(root)) {
    const pagemap = unlessGone(() => openSync(`/proc/${pid}/pagemap`, "r"));
    if (pagemap === undefined) continue;
    try {
      for (const { mapping, kib } of residentMappings(pid)) {
        if (mapping.backing === undefined) {
          privateBytes += kib * 1024;
          continue;
        }
        if (kib === 0) continue;
        const entries = pageEntries(pagemap, mapping);
        for (let page = 0; page < entries.length; page++) {
          const entry = entries[page];
          if ((entry & PRESENT) === 0n) continue;
          if (entry & FILE_OR_SHARED) sharedPages.add(`${mapping.backing}@${mapping.offset / PAGE + page}`);
          else privateBytes += PAGE;
        }
      }
    } finally {
      closeSync(pagemap);
    }
  }
  return privateBytes + sharedPages.size * PAGE;
}

/** Each mapping of a process with what of it is resident. None for a process that has just ended. */
function residentMappings(pid: number): { mapping: Mapping; kib: number }[] {
  const lines = unlessGone(() => readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) ?? [];
  const found: { mapping: Mapping; kib: number }[] = [];
  let mapping: Mapping | undefined;
  for (const line of lines) {
    const head = MAPPING.exec(line);
    if (head) {
      const [, start, end, offset, device, inode] = head;
      mapping = {
        start: parseInt(start, 16),
        end: parseInt(end, 16),
        offset: parseInt(offset, 16),
        backing: inode === "0" ? undefined : `${device}:${inode}`,
      };
      continue;
    }
    const resident = RESIDENT.exec(line);
    if (resident && mapping) found.push({ mapping, kib: Number(resident[1]) });
  }
  return found;
}

/** The pagemap entries of a mapping's pages, empty where the process has ended or unmapped it meanwhile. */
function pageEntries(pagemap: number, { start, end }: Mapping): BigUint64Array {
  const entries = new BigUint64Array((end - start) / PAGE);
  const read = unlessGone(() => readSync(pagemap, entries, 0, entries.byteLength, (start / PAGE) * 8)) ?? 0;
  return entries.subarray(0, Math.floor(read / 8));
}

function unlessGone<T>(read: () => T): T | undefined {
  try {
    return read();
  } catch {
    return undefined;
  }
}
