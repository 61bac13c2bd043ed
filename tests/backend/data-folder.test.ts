import { chmodSync, readdirSync, readFileSync, statSync, symlinkSync, utimesSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import product from "../../product.json" with { type: "json" };
import { type Json, Process, privateEnvironment, programPath, startHeadless, tempDir, writeFiles } from "../support";

function launch(home: string, ...args: string[]): Process {
  return new Process(programPath("tessaron-headless"), args, { env: privateEnvironment(home) });
}

function crashReports(dataDir: string): string[] {
  const names = readdirSync(join(dataDir, "logs")).filter((name) => name.startsWith("crash-"));
  return names.map((name) => readFileSync(join(dataDir, "logs", name), "utf8"));
}

test.each([
  ["hosts.json", '[{"name":"x"}]', /failed parsing .*hosts\.json: missing field `host` at line 1 column \d+/],
  ["settings.json", '{"theme":"a","theme":"b"}', /failed parsing .*settings\.json: duplicate field `theme`/],
  ["snippets.json", '[{"id":"cut', /failed parsing .*snippets\.json: /],
  ["known_hosts.json", "null", /failed parsing .*known_hosts\.json: /],
  ["hosts.json", "[".repeat(200_000), /failed parsing .*hosts\.json: /],
  ["settings.json", Buffer.from('{"theme":"\xff"}', "latin1"), /failed reading .*settings\.json: stream did not contain valid UTF-8/],
  [".vault.key", "AAAA", /invalid vault master key length/],
])("a damaged %s stops start-up and is left as it is (%#)", async (name, content, message) => {
  const dataDir = writeFiles(tempDir("data"), { [name]: content });
  const program = launch(dataDir, "--data-dir", dataDir);
  await program.waitForOutput(message);
  expect(await program.waitForExit()).toBe(1);
  expect(readFileSync(join(dataDir, name))).toEqual(Buffer.from(content));
  expect(readFileSync(join(dataDir, "logs/tessaron.log"), "utf8")).toMatch(
    /\[ERROR\] Fatal TessaronCore storage initialization error: .*\n.*\[PANIC\] thread=main /,
  );
  expect(crashReports(dataDir)).toEqual([expect.stringMatching(message)]);
});

test("a file that cannot be reached is not taken for a missing one", async () => {
  const dataDir = tempDir("data");
  symlinkSync("settings.json", join(dataDir, "settings.json"));
  expect(await launch(dataDir, "--data-dir", dataDir).waitForExit()).toBe(1);
  expect(() => statSync(join(dataDir, "settings.json"))).toThrow("ELOOP");
});

test("being killed during saves leaves a whole file", async () => {
  const app = await startHeadless();
  const save = () => app.invoke("upsert_snippet", { snippet: { command: "x".repeat(20_000) } });
  for (let round = 1; round <= 8; round++) {
    const saves = Array.from({ length: 20 }, save);
    const { id } = await saves[round];
    await app.kill();
    await app.restart();
    expect((await app.invoke("list_snippets")).map((snippet: Json) => snippet.id)).toContain(id);
  }
});

test("a fatal fault leaves a crash report, which the diagnostics report quotes", async () => {
  const app = await startHeadless();
  app.process.child.kill("SIGABRT");
  await app.process.waitForExit();
  await app.kill();
  expect(crashReports(app.dataDir)).toEqual([
    expect.stringMatching(/^Tessaron Crash Report\n.*\nMessage: SIGABRT.*\n\nBacktrace:\n.+\n$/s),
  ]);
  await app.restart();
  expect(await app.invoke("export_diagnostics_report")).toMatch(/Saved Hosts: {5}0\n.*\(found: 1\).*SIGABRT/s);
});

test("the per-user folder takes over the files of a former one, with their modes", async () => {
  const home = tempDir("home");
  const [former, current] = [product.formerIdentifier, product.identifier].map((id) => join(home, ".local/share", id));
  const old = await startHeadless({ home, dataDir: former });
  await old.updateSettings({ theme: "carried" });
  await old.stop();

  const program = launch(home);
  program.child.stdin.write('{"id":1,"command":"get_settings","args":{}}\n');
  await program.waitForOutput('"theme":"carried"');
  expect(statSync(join(current, ".vault.key")).mode & 0o777).toBe(0o600);
});

test("local folders are listed, and texts saved, where the user says", async () => {
  const app = await startHeadless();
  const work = writeFiles(join(app.home, "work"), { "zeta/": "", Beta: "12", alpha: "" });
  symlinkSync("zeta", join(work, "link"));
  utimesSync(join(work, "Beta"), new Date(-5000), new Date(-5000));
  const { path, entries } = await app.invoke("local_list_dir", { path: " ~/work/zeta/.. " });
  expect(path).toBe(work);
  expect(entries).toMatchObject([
    { name: "zeta", isDir: true, size: 0 },
    { name: "alpha" },
    { name: "Beta", path: join(work, "Beta"), size: 2, modifiedTs: 0 },
    { name: "link", isDir: false },
  ]);
  expect(await app.failure("local_list_dir", { path: "~/no" })).toContain(
    `failed reading local directory ${app.home}/no: `,
  );
  expect(await app.invoke("local_list_roots")).toMatchObject([
    { path: app.home, kind: "home" },
    { path: "/", kind: "drive" },
  ]);

  chmodSync(join(work, "Beta"), 0o640);
  // Taken as it stands, blanks included.
  for (const name of ["Beta", `new/${"n".repeat(250)}`, " "]) {
    await app.invoke("save_text_to_path", { path: `${work}/${name}`, content: "文本\r\n" });
    expect(readFileSync(join(work, name), "utf8")).toBe("文本\r\n");
  }
  expect(statSync(join(work, "Beta")).mode & 0o777).toBe(0o640);
  expect(await app.failure("save_text_to_path", { path: "", content: "" })).toBe("target path cannot be empty");
});
