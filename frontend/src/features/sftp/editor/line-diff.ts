import { commonEnds } from "./common-ends";

type Kind = "equal" | "remove" | "add";

export interface DiffLine {
  kind: Kind;
  oldNumber?: number;
  newNumber?: number;
  text: string;
}

export interface LineDiff {
  lines: DiffLine[];
  added: number;
  removed: number;
  /** The changed stretch was too large to compare, and shows as removed whole and added whole. */
  truncated: boolean;
}

const largestTable = 1200 * 1200;

const repeat = (kind: Kind, count: number): Kind[] => Array(count).fill(kind);

/** The steps from `before` to `after` that keep a longest common subsequence. */
function shortestEdit(before: string[], after: string[]): Kind[] {
  const width = after.length + 1;
  const common = new Uint32Array((before.length + 1) * width);
  const at = (i: number, j: number) => common[i * width + j];
  for (let i = before.length - 1; i >= 0; i--) {
    for (let j = after.length - 1; j >= 0; j--) {
      common[i * width + j] = before[i] === after[j] ? at(i + 1, j + 1) + 1 : Math.max(at(i + 1, j), at(i, j + 1));
    }
  }

  const steps: Kind[] = [];
  let [i, j] = [0, 0];
  while (i < before.length && j < after.length) {
    const kind = before[i] === after[j] ? "equal" : at(i + 1, j) >= at(i, j + 1) ? "remove" : "add";
    steps.push(kind);
    if (kind !== "add") i++;
    if (kind !== "remove") j++;
  }
  return steps.concat(repeat("remove", before.length - i), repeat("add", after.length - j));
}

export function lineDiff(oldText: string, newText: string): LineDiff {
  const [before, after] = [oldText, newText].map((text) => text.split(/\r?\n/));
  const [prefix, suffix] = commonEnds(before, after);
  const [gone, come] = [before, after].map((lines) => lines.slice(prefix, lines.length - suffix));
  const truncated = gone.length * come.length > largestTable;
  const middle = truncated
    ? repeat("remove", gone.length).concat(repeat("add", come.length))
    : shortestEdit(gone, come);

  let [oldCount, newCount] = [0, 0];
  const lines = repeat("equal", prefix)
    .concat(middle, repeat("equal", suffix))
    .map((kind) => ({
      kind,
      text: kind === "add" ? after[newCount] : before[oldCount],
      oldNumber: kind === "add" ? undefined : ++oldCount,
      newNumber: kind === "remove" ? undefined : ++newCount,
    }));
  return { lines, added: lines.length - before.length, removed: lines.length - after.length, truncated };
}
