import { expect, test } from "vitest";
import { commands } from "@/platform/commands";
import { programPath, run, startHeadless } from "../support";

async function servedCommands(): Promise<Record<string, string[]>> {
  return JSON.parse(await run(programPath("tessaron-headless"), ["--list-commands"]));
}

test("the page and the back end agree on every command and its argument keys", async () => {
  const backEnd = Object.entries(await servedCommands()).map(([name, keys]) => [name, keys.sort()]);
  const page = Object.entries(commands).map(([name, { args }]) => [name, Object.keys(args).sort()]);
  expect(Object.fromEntries(backEnd)).toEqual(Object.fromEntries(page));
});

test("every command answers a call without arguments, and none of them breaks", async () => {
  const app = await startHeadless();
  const names = Object.keys(await servedCommands());
  const replies = await Promise.all(
    names.map((name) =>
      app.invoke(name).then(
        () => [name, "ok"],
        (error: Error) => [name, error.message],
      ),
    ),
  );
  // A body that throws is reported as having failed unexpectedly; one that hangs times the test out.
  const broken = replies.filter(([, outcome]) => outcome.includes("unexpectedly"));
  expect(broken).toEqual([]);
  app.assertRunning();
});
