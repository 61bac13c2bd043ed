import { execFileSync } from "node:child_process";
import {
  chmodSync,
  lstatSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  rmSync,
  statSync,
  symlinkSync,
  truncateSync,
  utimesSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import product from "../../product.json" with { type: "json" };
import { type Json, Process, privateEnvironment, programPath, startHeadless, tempDir, writeFiles } from "../support";

function launch(home: string, ...args: string[]): Process {
  return new Process(programPath("tessaron-headless"), args, { env: privateEnvironment(home) });
}

function bridge(home: string, ...args: string[]): Process {
  return new Process(programPath("tessaron-mcp"), args, { env: privateEnvironment(home) });
}

/** What the folder holds, but the log that every start writes and the lock. */
function contents(dataDir: string): Record<string, string> {
  const files = readdirSync(dataDir, { recursive: true, encoding: "utf8" });
  const kept = files.filter((name) => !name.startsWith("logs") && name !== ".tessaron.lock");
  return Object.fromEntries(
    kept.map((name) => [
      name,
      lstatSync(join(dataDir, name)).isFile() ? readFileSync(join(dataDir, name), "utf8") : "",
    ]),
  );
}

const withPassword = {
  name: "web",
  group: "",
  host: "h",
  port: 22,
  username: "u",
  authType: "password",
  password: "pw",
};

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
  [
    "settings.json",
    Buffer.from('{"theme":"\xff"}', "latin1"),
    /failed reading .*settings\.json: stream did not contain valid UTF-8/,
  ],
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

test("one program at a time changes a data folder, and a second start brings the first one's window forward", async () => {
  const app = await startHeadless();
  await app.invoke("upsert_host", { input: withPassword });
  const before = contents(app.dataDir);

  expect(await launch(app.home, "--data-dir", app.dataDir).waitForExit()).toBe(0);
  expect(await app.nextEvent("shell:open-window")).toMatchObject({ label: "main" });
  expect(await launch(app.home, "--data-dir", app.dataDir).waitForExit()).toBe(0);
  expect(await app.nextEvent("shell:raise-window")).toEqual({ label: "main" });

  const standalone = bridge(app.home, "--standalone", "--data-dir", app.dataDir);
  const inUse = `data folder ${app.dataDir} is in use by tessaron-headless (process ${app.process.pid})`;
  await standalone.waitForOutput(`Error: cannot serve standalone; without --standalone, tessaron-mcp reaches`);
  await standalone.waitForOutput(inUse);
  expect(await standalone.waitForExit()).toBe(1);
  expect(contents(app.dataDir)).toEqual(before);

  // Killed, the owner leaves the folder free. A standalone bridge holds it only while it serves a call or a session:
  // one that nobody calls keeps no start out, before its first call or after one.
  await app.kill();
  const holder = bridge(app.home, "--standalone", "--data-dir", app.dataDir);
  const send = (id: number, method: string, params = {}) =>
    holder.child.stdin.write(`${JSON.stringify({ jsonrpc: "2.0", id, method, params })}\n`);
  await holder.waitForOutput("the data folder is held only while a call runs or a session is open");
  await app.restart();
  expect(await app.invoke("list_hosts")).toMatchObject([{ name: "web", hasPassword: true }]);
  await app.stop();
  send(1, "tools/call", { name: "list_hosts", arguments: {} });
  await holder.waitForOutput('"id":1');
  await app.restart();
  expect(await app.invoke("list_hosts")).toMatchObject([{ name: "web", hasPassword: true }]);
  send(2, "tools/call", { name: "list_hosts", arguments: {} });
  await holder.waitForOutput(`is in use by tessaron-headless (process ${app.process.pid})`);
  holder.child.stdin.end();
  expect(await holder.waitForExit()).toBe(0);
});

test("a missing vault key is made only for a folder without secrets, and refused beside them", async () => {
  const app = await startHeadless();
  await app.invoke("upsert_host", { input: withPassword });
  await app.stop();
  const secretsIn = {
    hosts: readFileSync(join(app.dataDir, "hosts.json"), "utf8"),
    // Wherever a value lies, nested or in a file of later versions, a new key could not open it.
    settings: JSON.stringify({ ai: { apiKeyEnc: "enc:v1:AAAA" } }),
    later: JSON.stringify({ accounts: [[{ token: "enc:v1:AAAA" }]] }),
  };
  for (const [name, file, content] of [
    ["hosts.json", "hosts.json", secretsIn.hosts],
    ["settings.json", "settings.json", secretsIn.settings],
    ["a file of a later version", "later.json", secretsIn.later],
  ]) {
    const dataDir = writeFiles(tempDir("data"), { [file]: content, "snippets.json": "[]" });
    const before = contents(dataDir);
    const program = launch(dataDir, "--data-dir", dataDir);
    await program.waitForOutput(
      `the vault key ${dataDir}/.vault.key is missing, but ${dataDir}/${file} holds secrets encrypted under it`,
    );
    expect(await program.waitForExit(), name).toBe(1);
    expect(contents(dataDir), name).toEqual(before);
  }

  const plain = writeFiles(tempDir("data"), { "hosts.json": JSON.stringify([{ host: "h", password: "enc:v1" }]) });
  const fresh = await startHeadless({ dataDir: plain });
  expect(await fresh.invoke("list_hosts")).toMatchObject([{ host: "h", hasPassword: true }]);
  expect(readFileSync(join(plain, ".vault.key"), "utf8")).toMatch(/^[A-Za-z0-9+/]{43}=$/);
});

test("what an earlier process left half-written is removed, and nothing else", async () => {
  const uuid = "0d6a3f4e-1b2c-4d5e-8f90-123456789abc";
  const kept = {
    "keys/mine": "a key that the user put here without its .pub",
    [`notes.${uuid}.tmp`]: "not named as ours",
    ".hosts.json.not-a-uuid.tmp": "not named as ours",
  };
  const leftovers = {
    [`.hosts.json.${uuid}.tmp`]: '[{"host":"deleted","password":"enc:v1:AAAA"}]',
    [`.tessaron.${uuid}.tmp`]: "",
    [`.tessaron_probe_${uuid}`]: "",
    [`keys/.cut.${uuid}.tmp`]: "half a key",
    [`logs/.crash-1.log.${uuid}.tmp`]: "",
    "keys/.cut.unfinished": "",
    "keys/cut": "a private key whose .pub was never written",
  };
  const dataDir = writeFiles(tempDir("data"), { ...kept, ...leftovers });
  // A record file that is a link is written beside what it leads to, and so is what a cut write leaves.
  const elsewhere = writeFiles(tempDir("elsewhere"), {
    "records.json": "[]",
    [`.records.json.${uuid}.tmp`]: '[{"host":"deleted","password":"enc:v1:AAAA"}]',
    [`.other.json.${uuid}.tmp`]: "another program's",
  });
  symlinkSync(join(elsewhere, "records.json"), join(dataDir, "hosts.json"));
  await startHeadless({ dataDir });
  const after = readdirSync(dataDir, { recursive: true, encoding: "utf8" });
  expect(contents(dataDir)).toMatchObject(kept);
  expect(after.filter((name) => name in leftovers)).toEqual([]);
  expect(readdirSync(elsewhere).sort()).toEqual([`.other.json.${uuid}.tmp`, "records.json"]);
});

test("a key generation that is killed leaves no key without its .pub", async () => {
  const app = await startHeadless();
  const keys = join(app.dataDir, "keys");
  for (let round = 0; round < 3; round++) {
    const names = Array.from({ length: 4 }, (_, index) => `k${round}-${index}`);
    for (const name of names) app.invoke("generate_ssh_key", { req: { name, algorithm: "rsa4096" } }).catch(() => {});
    await new Promise((resolve) => setTimeout(resolve, 150 + 200 * round));
    await app.kill();
    await app.restart();
    const files = readdirSync(keys);
    const privateKeys = files.filter((name) => !name.endsWith(".pub"));
    expect(files.filter((name) => name.startsWith("."))).toEqual([]);
    expect(privateKeys.map((name) => `${name}.pub`)).toEqual(files.filter((name) => name.endsWith(".pub")));
  }
});

test.each<[string, string, (path: string) => void, string]>([
  [
    "a link to a device",
    "hosts.json",
    (path) => symlinkSync("/dev/zero", path),
    "is a named pipe, a device or a socket",
  ],
  ["a named pipe", "settings.json", (path) => execFileSync("mkfifo", [path]), "is a named pipe, a device or a socket"],
  [
    "a link to an unmounted disk",
    "known_hosts.json",
    (path) => symlinkSync("/nonexistent/disk/known_hosts.json", path),
    "is a link to something that cannot be reached",
  ],
  ["a folder", "snippets.json", (path) => mkdirSync(path), "is a folder"],
  [
    "an endless file",
    "hosts.json",
    (path) => {
      writeFileSync(path, "[");
      truncateSync(path, 65 << 20);
    },
    "is too large: more than 64 MiB",
  ],
  [
    "a link to a device",
    ".vault.key",
    (path) => symlinkSync("/dev/urandom", path),
    "is a named pipe, a device or a socket",
  ],
  [
    "a link to an unmounted disk",
    ".vault.key",
    (path) => symlinkSync("/nonexistent/disk/.vault.key", path),
    "is a link to something",
  ],
])("%s as %s is refused by name and left as it is", async (_, name, make, reason) => {
  const dataDir = tempDir("data");
  const path = join(dataDir, name);
  make(path);
  const kind = lstatSync(path);
  const program = launch(dataDir, "--data-dir", dataDir);
  await program.waitForOutput(`failed reading ${name === ".vault.key" ? "vault key at " : ""}${path}: it ${reason}`);
  expect(await program.waitForExit()).toBe(1);
  expect(lstatSync(path)).toMatchObject({ mode: kind.mode, ino: kind.ino, size: kind.size });
});

test("a record file that is a link stays one, and its target takes the saves", async () => {
  const elsewhere = writeFiles(tempDir("elsewhere"), { "settings.json": "{}" });
  const dataDir = tempDir("data");
  symlinkSync(join(elsewhere, "settings.json"), join(dataDir, "settings.json"));
  const app = await startHeadless({ dataDir });
  await app.updateSettings({ theme: "linked" });
  expect(readlinkSync(join(dataDir, "settings.json"))).toBe(join(elsewhere, "settings.json"));
  expect(JSON.parse(readFileSync(join(elsewhere, "settings.json"), "utf8"))).toMatchObject({ theme: "linked" });
  expect(readdirSync(elsewhere)).toEqual(["settings.json"]);
  rmSync(join(elsewhere, "settings.json"));
  expect(await app.failure("save_settings", { settings: await app.invoke("get_settings") })).toMatch(
    /^refusing to write .*settings\.json: it is a link to something that cannot be reached/,
  );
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
  // What is saved may be an export with passwords in it: the user's alone, however open the file it replaced was.
  for (const name of ["Beta", " "]) expect(statSync(join(work, name)).mode & 0o777).toBe(0o600);
  expect(await app.failure("save_text_to_path", { path: "", content: "" })).toBe("target path cannot be empty");
});
