// Saves under faults: a kill at any moment of a write, and a disk that fills up. An acknowledged save is never lost,
// a refused one says so and leaves nothing behind, and the folder always starts again.

import { execFileSync, spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { userInfo } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { type Json, Process, privateEnvironment, programPath, startHeadless, tempDir } from "../support";
import { onCleanup } from "../support/cleanup";

const host = (name: string, notes = "") => ({
  name,
  group: "",
  host: "h",
  port: 22,
  username: "u",
  authType: "password",
  password: `pw-${name}`,
  notes,
});

async function names(app: Awaited<ReturnType<typeof startHeadless>>): Promise<string[]> {
  return (await app.invoke("list_hosts")).map((entry: Json) => entry.name as string);
}

test("a kill at any moment of a run of saves loses none that was acknowledged", async () => {
  const app = await startHeadless();
  const acknowledged: string[] = [];
  const snippets: string[] = [];
  for (let round = 0; round < 6; round++) {
    let killed = (_: unknown) => {};
    const gone = new Promise((resolve) => {
      killed = resolve;
    });
    const saving = (async () => {
      for (let i = 0; ; i++) {
        const name = `r${round}-${i}`;
        // Large enough that a write takes several system calls.
        const input = host(name, randomBytes(24 << 10).toString("base64"));
        // A host, then a snippet, each acknowledged before the next is asked for.
        for (const [command, args] of [
          ["upsert_host", { input }],
          ["upsert_snippet", { snippet: { title: name, command: `echo ${name}` } }],
        ] as const) {
          const saved = app.invoke(command, args).then(
            () => true,
            () => false,
          );
          if ((await Promise.race([saved, gone])) !== true) return;
          if (command === "upsert_snippet") snippets.push(name);
          else acknowledged.push(name);
        }
      }
    })();
    await new Promise((resolve) => setTimeout(resolve, 30 + Math.floor(Math.random() * 120)));
    await app.kill();
    killed(false);
    await saving;
    await app.restart();
    const saved = await names(app);
    expect(saved).toEqual(expect.arrayContaining(acknowledged));
    // The one that was on its way may be there or not, but nothing else is.
    expect(saved.length - acknowledged.length).toBeLessThanOrEqual(1);
    acknowledged.splice(0, acknowledged.length, ...saved);
    const titles = (await app.invoke("list_snippets")).map((snippet: Json) => snippet.title);
    expect(titles).toEqual(expect.arrayContaining(snippets));
  }
  // Every saved password still opens with the folder's key.
  const clear = JSON.parse(await app.invoke("export_hosts_json", { includeSecrets: true }));
  expect(clear.length).toBe(acknowledged.length);
  for (const entry of clear) expect(entry.password).toBe(`pw-${entry.name}`);
}, 120_000);

test("a kill while a first start makes the folder's key leaves a folder that starts", async () => {
  for (let round = 0; round < 6; round++) {
    const home = tempDir("home");
    const dataDir = join(home, "data");
    const first = new Process(programPath("tessaron-headless"), ["--data-dir", dataDir], {
      env: privateEnvironment(home),
    });
    await new Promise((resolve) => setTimeout(resolve, Math.floor(Math.random() * 80)));
    await first.kill();
    const app = await startHeadless({ home, dataDir });
    await app.invoke("upsert_host", { input: host("web") });
    await app.restart();
    expect(await names(app)).toEqual(["web"]);
    await app.stop();
  }
}, 120_000);

/** A folder on a file system of its own, of `size`. Takes root. */
function smallDisk(size: string): string {
  const folder = tempDir("disk");
  execFileSync("mount", ["-t", "tmpfs", "-o", `size=${size},mode=700`, "tessaron-test", folder]);
  onCleanup(() => void spawnSync("umount", ["--lazy", folder]));
  return folder;
}

test.skipIf(userInfo().uid !== 0)(
  "on a disk that fills up, each save is kept or refused by name (needs root)",
  async () => {
    const dataDir = join(smallDisk("3m"), "data");
    const app = await startHeadless({ dataDir });
    const kept: string[] = [];
    let refused = 0;
    for (let i = 0; refused < 3 && i < 200; i++) {
      const name = `h${i}`;
      try {
        await app.invoke("upsert_host", { input: host(name, randomBytes(48 << 10).toString("base64")) });
        kept.push(name);
      } catch (error) {
        expect(String(error)).toMatch(/No space left on device/);
        refused++;
      }
    }
    expect(refused).toBe(3);
    // What was refused is not kept in memory for the next save to write.
    expect(await names(app)).toEqual(kept);
    await app.kill();
    await app.restart();
    expect(await names(app)).toEqual(kept);
  },
);
