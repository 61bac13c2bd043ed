/** One measurement, beside a peer's from the same run. */
export interface Figure {
  name: string;
  unit: string;
  value: number;
  peer?: { name: string; value: number };
  /** Bounds the ratio of the value to the peer's, or the value itself when there is no peer. */
  target?: { atLeast: number } | { atMost: number };
}

/** The default export of `bench/<area>.ts`. What it starts through `tests/support` is cleaned up after it. */
export type Benchmark = (report: (figure: Figure) => void) => Promise<void>;

export const MIB = 1 << 20;

export async function seconds(action: () => Promise<unknown>): Promise<number> {
  const start = performance.now();
  await action();
  return (performance.now() - start) / 1000;
}

/** The median of several measurements, taken one after another. */
export async function median(runs: number, measure: () => Promise<number>): Promise<number> {
  const values: number[] = [];
  while (values.length < runs) values.push(await measure());
  return values.sort((a, b) => a - b)[runs >> 1];
}
