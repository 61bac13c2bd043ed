import { expect, test } from "vitest";
import { commands } from "@/platform/commands";
import { programPath, run } from "../support";

test("the page and the back end agree on every command and its argument keys", async () => {
  const served: Record<string, string[]> = JSON.parse(await run(programPath("tessaron-headless"), ["--list-commands"]));
  const backEnd = Object.entries(served).map(([name, keys]) => [name, keys.sort()]);
  const page = Object.entries(commands).map(([name, { args }]) => [name, Object.keys(args).sort()]);
  expect(Object.fromEntries(backEnd)).toEqual(Object.fromEntries(page));
});
