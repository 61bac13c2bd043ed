import { AssertionError } from "node:assert";
import { waitFor } from "../support";

/** Fails when `work` has not ended, one way or the other, within the patience of a test. */
export async function unlessHung<T>(what: string, work: Promise<T>): Promise<T> {
  let ended = false;
  const end = () => {
    ended = true;
  };
  work.then(end, end);
  await waitFor(() => ended, what);
  return work;
}

/** A fault of the server excuses an error. It never excuses wrong data, or a wait without an end. */
export function isExcusable(error: unknown): boolean {
  return !(error instanceof AssertionError) && !String(error).includes("timed out waiting for");
}
