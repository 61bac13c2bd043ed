import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { type Json, measuresMemory, tempDir } from "../support";
import { startWithAgent } from "../support/mcp";
import { startSftp, tampering } from "../support/sftp";

/** A name as the page and agents receive it: each byte that is not UTF-8 as a lone surrogate. */
const wire = (bytes: Buffer) =>
  bytes.toString("latin1").replace(/[\x80-\xff]/g, (c) => String.fromCharCode(0xdc00 | c.charCodeAt(0)));
const LATIN = Buffer.from("caf\xe9", "latin1");
const LOOKALIKE = Buffer.from("caf\uFFFD");

/** A folder with a file named by bytes that are not UTF-8, one whose name looks the same, and a folder of the first kind. */
function lookAlikes(folder: string) {
  writeFileSync(Buffer.concat([Buffer.from(`${folder}/`), LATIN]), "latin");
  writeFileSync(Buffer.concat([Buffer.from(`${folder}/`), LOOKALIKE]), "lookalike");
  mkdirSync(Buffer.concat([Buffer.from(`${folder}/d`), LATIN]));
  writeFileSync(Buffer.concat([Buffer.from(`${folder}/d`), LATIN, Buffer.from("/inner")]), "inner");
  const bytesOf = (name: string) =>
    readFileSync(Buffer.concat([Buffer.from(`${folder}/`), Buffer.from(name, "latin1")]));
  return { bytesOf, names: () => readdirSync(folder, { encoding: "buffer" }).map((name) => name.toString("latin1")) };
}

test("a name that is not UTF-8 keeps its identity in every file command", async () => {
  const { app, files, remote, local } = await startSftp();
  const { names } = lookAlikes(remote);
  const [latin, lookalike] = [`${remote}/${wire(LATIN)}`, `${remote}/${LOOKALIKE}`];

  const listing = await files.call("list_dir", { path: remote });
  expect(listing.entries.map((entry: Json) => [entry.name, entry.path])).toEqual([
    [`d${wire(LATIN)}`, `${remote}/d${wire(LATIN)}`],
    [wire(LATIN), latin],
    [`${LOOKALIKE}`, lookalike],
  ]);
  const inner = await files.call("list_dir", { path: `${remote}/d${wire(LATIN)}` });
  expect(inner).toMatchObject({ path: `${remote}/d${wire(LATIN)}`, entries: [{ name: "inner" }] });

  const search = { baseDir: remote, query: "caf", searchContent: false, maxResults: 80 };
  const hits = await files.call("search_remote", search);
  expect(hits.map((hit: Json) => hit.path).sort()).toEqual([`${remote}/d${wire(LATIN)}`, latin, lookalike].sort());
  const inContent = await files.call("search_remote", { ...search, query: "latin", searchContent: true });
  expect(inContent).toEqual([{ path: latin, lineNumber: 1, preview: "latin", isDir: false }]);

  expect(await files.call("read_text", { path: latin })).toBe("latin");
  expect(await files.call("read_text", { path: lookalike })).toBe("lookalike");
  await files.call("write_text", { path: latin, content: "changed" });
  expect(await files.call("read_text", { path: lookalike })).toBe("lookalike");
  await files.call("chmod", { path: latin, mode: "600", recursive: false });

  const [download] = await files.transfer("download", latin, local);
  expect(download).toMatchObject({ status: "completed", fileName: wire(LATIN), remotePath: latin });
  expect(readFileSync(Buffer.concat([Buffer.from(`${local}/`), LATIN]), "utf8")).toBe("changed");
  const [folder] = await files.transfer("download", `${remote}/d${wire(LATIN)}`, local, true);
  expect(folder.status).toBe("completed");

  // The local pane lists the downloaded names the same way, and they go back up by them.
  const locals = await app.invoke("local_list_dir", { path: local });
  expect(locals.entries.map((entry: Json) => entry.path)).toEqual([
    `${local}/d${wire(LATIN)}`,
    `${local}/${wire(LATIN)}`,
  ]);
  await files.call("mkdir", { path: `${remote}/up` });
  const [upload] = await files.transfer("upload", locals.entries[1].path, `${remote}/up`);
  expect(upload).toMatchObject({ status: "completed", remotePath: `${remote}/up/${wire(LATIN)}` });

  await files.call("rename", { oldPath: latin, newPath: `${remote}/renamed` });
  expect(names().sort()).toEqual(["caf\xef\xbf\xbd", `d${LATIN.toString("latin1")}`, "renamed", "up"]);
  await files.call("delete", { path: `${remote}/d${wire(LATIN)}`, isDir: true });
  await files.call("delete", { path: lookalike, isDir: false });
  expect(names().sort()).toEqual(["renamed", "up"]);
});

test("the agent's file tools keep the bytes of a name", async () => {
  const { server, succeed, connect } = await startWithAgent({
    defaultPolicy: "allow",
    requireApprovalForHighRisk: false,
  });
  const session_id = await connect();
  const folder = join(server.home, "names");
  mkdirSync(folder);
  const { names } = lookAlikes(folder);

  const { entries } = await succeed("sftp_list_dir", { session_id, path: "names" });
  const paths = entries.map((entry: Json) => entry.path);
  expect(new Set(paths).size).toBe(3);
  expect(entries[1]).toMatchObject({ name: wire(LATIN), path: `${folder}/${wire(LATIN)}` });
  expect(await succeed("sftp_read_file", { session_id, remote_path: entries[1].path })).toMatchObject({
    content: "latin",
  });
  await succeed("sftp_write_file", { session_id, remote_path: entries[1].path, content: "agent" });
  await succeed("sftp_manage", { session_id, action: "delete", path: entries[2].path });
  expect(names().sort()).toEqual(["caf\xe9", "dcaf\xe9"]);
  expect(readFileSync(Buffer.from(`${folder}/caf\xe9`, "latin1"), "utf8")).toBe("agent");

  const local = tempDir("down");
  const download = { session_id, remote_path: entries[0].path, local_dir: local };
  expect(await succeed("sftp_download", download)).toMatchObject({ completed: 1, failed: 0 });
  expect(readFileSync(Buffer.concat([Buffer.from(`${local}/d`), LATIN, Buffer.from("/inner")]), "utf8")).toBe("inner");
  await succeed("sftp_manage", { session_id, action: "rename", path: entries[1].path, new_path: "names/plain" });
  expect(names().sort()).toEqual(["dcaf\xe9", "plain"]);
});

test("the agent's file tools meet a server that does not answer, and a listing beyond the budget", async () => {
  const policy = { defaultPolicy: "allow", requireApprovalForHighRisk: false };
  const env = { TESSARON_SFTP_ANSWER_LIMIT_MS: "500" };
  const silent = await startWithAgent(policy, tampering("unanswered"), { env });
  const session_id = await silent.connect();
  mkdirSync(join(silent.server.home, "silent"));
  const outcome = await silent.agent.call("sftp_list_dir", { session_id, path: "silent" });
  expect(outcome).toMatchObject({
    isError: true,
    text: expect.stringContaining("SFTP server gave no answer within 0.5 s"),
  });
  expect(await silent.succeed("sftp_list_dir", { session_id, path: "." })).toMatchObject({ path: silent.server.home });

  const large = await startWithAgent(policy, tampering("made-up-entries"));
  mkdirSync(join(large.server.home, "entries-1000000"));
  const huge = await large.agent.call("sftp_list_dir", { session_id: await large.connect(), path: "entries-1000000" });
  expect(huge).toMatchObject({ isError: true, text: expect.stringContaining("directory listing is too large") });
});

test("a request that gets no answer fails alone, and its late answer is dropped", async () => {
  const limit = 700;
  const { files, app, remote } = await startSftp(tampering("unanswered"), undefined, {
    env: { TESSARON_SFTP_ANSWER_LIMIT_MS: String(limit) },
  });
  for (const name of ["silent", "late", "plain"]) mkdirSync(join(remote, name));

  // Other requests keep the channel busy meanwhile, which must not hold the deadline off.
  const busy = setInterval(() => files.call("list_dir", { path: `${remote}/plain` }).catch(() => {}), 100);
  try {
    const started = Date.now();
    const [silent, late] = await Promise.all(
      ["silent", "late"].map((name) => files.failure("list_dir", { path: `${remote}/${name}` })),
    );
    expect(Date.now() - started).toBeLessThan(limit * 4);
    expect(silent).toBe(`failed resolving remote path '${remote}/silent': SFTP server gave no answer within 0.7 s`);
    expect(late).toContain("gave no answer");
  } finally {
    clearInterval(busy);
  }
  // The late answer comes after some 2 s; the session must go on undisturbed.
  await new Promise((resolve) => setTimeout(resolve, 2500));
  expect((await files.call("list_dir", { path: `${remote}/plain` })).path).toBe(`${remote}/plain`);
  app.assertRunning();
});

test("listings of a million entries stay within their memory and leave other commands answering", async () => {
  const { files, app, remote } = await startSftp(tampering("made-up-entries"));
  for (const count of [1_000_000, 100_000]) mkdirSync(join(remote, `entries-${count}`));
  const before = app.rss();

  const large = await files.call("list_dir", { path: `${remote}/entries-100000` });
  expect(large.entries).toHaveLength(100_000);
  expect(large.entries[99_999].name).toBe("file-0099999.log");
  const listings = Array.from({ length: 4 }, () => files.failure("list_dir", { path: `${remote}/entries-1000000` }));
  const answers: number[] = [];
  let done = false;
  const probe = (async () => {
    while (!done) {
      const started = Date.now();
      await app.invoke("list_hosts");
      answers.push(Date.now() - started);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  })();
  const failures = await Promise.all(listings);
  done = true;
  await probe;

  expect(failures).toEqual(
    Array(4).fill(`failed reading remote directory '${remote}/entries-1000000': directory listing is too large`),
  );
  if (measuresMemory) expect(app.rss("peak") - before).toBeLessThan(192 * 2 ** 20);
  expect(Math.max(...answers)).toBeLessThan(1000);
  expect((await files.call("list_dir", { path: remote })).entries).toHaveLength(2);
});

test("a home folder that no resolved path could be is left unknown", async () => {
  const { app, files } = await startSftp(tampering("odd-home"));
  await files.call("list_dir", { path: "." });
  expect(await app.invoke("list_active_ssh_sessions")).toMatchObject([{ sessionId: files.sessionId, homeDir: "" }]);
});

test("a server that offers its limits and then refuses them is used all the same", async () => {
  const { files, remote, local } = await startSftp(tampering("refused-limits"));
  writeFileSync(join(remote, "file"), "data");
  expect((await files.call("list_dir", { path: remote })).entries).toHaveLength(1);
  expect(await files.transfer("download", `${remote}/file`, local)).toMatchObject([{ status: "completed" }]);
  expect(readFileSync(join(local, "file"), "utf8")).toBe("data");
});

test.each([
  ["later-version", "failed initializing SFTP subsystem: unsupported SFTP version 6"],
  ["no-version", "failed initializing SFTP subsystem: SFTP reply to an unknown request"],
])("a server that does not open with version 3 (%s) is refused at once", async (trick, error) => {
  const { app, files, remote } = await startSftp(tampering(trick));
  expect(await files.failure("list_dir", { path: remote })).toBe(error);
  app.assertRunning();
});
