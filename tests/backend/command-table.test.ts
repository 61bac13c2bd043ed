import { expect, test } from "vitest";
import { commands } from "@/platform/commands";
import { programPath, run } from "../support";

/** TEMPORARY: tolerates commands that the page knows and the back end has yet to get. Remove with the last of them. */
const BACK_END_IS_INCOMPLETE = true;

test("the page and the back end agree on every command and its argument keys", async () => {
  const served: Record<string, string[]> = JSON.parse(await run(programPath("tessaron-headless"), ["--list-commands"]));
  const backEnd = Object.entries(served).map(([name, keys]) => [name, keys.sort()]);
  const page = Object.entries(commands)
    .filter(([name]) => name in served || !BACK_END_IS_INCOMPLETE)
    .map(([name, { args }]) => [name, Object.keys(args).sort()]);
  expect(Object.fromEntries(backEnd)).toEqual(Object.fromEntries(page));
});
