import { randomBytes } from "node:crypto";
import { once } from "node:events";
import {
  chmodSync,
  chownSync,
  closeSync,
  existsSync,
  fstatSync,
  mkdirSync,
  openSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  statSync,
  symlinkSync,
  unlinkSync,
  utimesSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { describe, expect, test } from "vitest";
import { type Json, measuresMemory, run, startRelay, tempDir, writeFiles } from "../support";
import { RemoteFiles, startSftp, tampering } from "../support/sftp";
import type { SshdOptions } from "../support/ssh-server";

const KIB = 1024;
const MIB = KIB * KIB;
const PARTIAL = "file.tessaron.part";

const isStartOf = (whole: Buffer, start: Buffer) => whole.subarray(0, start.length).equals(start);

describe.each(["upload", "download"] as const)("%s", (direction) => {
  /** A source folder that holds `file`, and an empty target folder. */
  async function setUp(size: number, options?: SshdOptions) {
    const { local: from, remote: to, ...rest } = await startSftp(options);
    const content = randomBytes(size);
    writeFiles(from, { file: content });
    return {
      ...rest,
      from,
      to,
      content,
      start: async () => (await rest.files.start(direction, join(from, "file"), to))[0],
      copy: async (files = rest.files) => (await files.transfer(direction, join(from, "file"), to))[0],
      arrived: (name = "file") => readFileSync(join(to, name)),
      report: (taskId: string, status: string, accept = (_: Json) => true) =>
        rest.app.nextEvent("transfer-progress", (t) => t.taskId === taskId && t.status === status && accept(t)),
    };
  }

  test("a tree arrives byte for byte, without its links", async () => {
    const { app, files, from, to } = await setUp(0);
    const tree = writeFiles(join(from, "tree"), {
      large: randomBytes(9 * MIB + 1),
      "large.tessaron.part": "a leftover",
      empty: "",
      "hollow/inner/": "",
      "dir /-a:b\\c*?'\"\n中.": "odd",
      CON: "reserved elsewhere",
      ["n".repeat(255)]: "long",
    });
    writeFileSync(Buffer.from(`${tree}/\xff\xfe`, "latin1"), "not text");
    symlinkSync("/etc", join(tree, "link"));

    const tasks = await files.transfer(direction, `${tree}/`, join(to, "new"), true);
    expect(tasks.map((task) => task.error ?? task.status)).toEqual(Array(7).fill("completed"));
    unlinkSync(join(tree, "link"));
    await run("diff", ["-r", tree, join(to, "new/tree")]);

    const reports = app.events("transfer-progress").filter((task) => task.fileName === "large");
    expect(reports[0]).toMatchObject({ direction, status: "queued", bytesTransferred: 0, totalBytes: 9 * MIB + 1 });
    expect(reports.at(-1)).toMatchObject({ bytesTransferred: 9 * MIB + 1, speedBps: 0, error: null });
  });

  test("pause holds a file, cancel keeps its start, and the next attempt, after a restart, goes on from there", async () => {
    const { app, server, files, to, content, start, copy, arrived, report } = await setUp(4 * MIB);
    await app.updateSettings({ sftpSpeedLimitKbps: 32 });
    const taskId = await start();
    await report(taskId, "running", (task) => task.bytesTransferred > 0);

    expect(await app.invoke("sftp_pause_transfer", { taskId })).toBe(true);
    const { bytesTransferred } = await report(taskId, "paused");
    // The word "eof" in a path says nothing about the channel.
    await files.failure("list_dir", { path: "/home/geoff/missing" });
    expect(arrived(PARTIAL)).toHaveLength(bytesTransferred);
    await app.invoke("sftp_resume_transfer", { taskId });
    await report(taskId, "running", (task) => task.bytesTransferred > bytesTransferred);

    await app.invoke("sftp_cancel_transfer", { taskId });
    expect(await report(taskId, "cancelled")).toMatchObject({ bytesTransferred: 0, error: null });
    expect(await app.invoke("sftp_pause_transfer", { taskId })).toBe(false);
    expect(readdirSync(to)).toEqual([PARTIAL]);
    const kept = arrived(PARTIAL);
    expect(isStartOf(content, kept)).toBe(true);

    await app.updateSettings({ sftpSpeedLimitKbps: 0 });
    await app.restart();
    await copy(new RemoteFiles(app, (await app.connect(server)).sessionId));
    expect(arrived().equals(content)).toBe(true);
    expect(readFileSync(join(app.dataDir, "logs/tessaron.log"), "utf8")).toContain(
      `Resuming SFTP ${direction} 'file' from offset ${kept.length} / ${content.length}`,
    );
  });

  test("a partial that others could open is begun anew rather than built on", async () => {
    const { app, from, to, content, start, copy, arrived, report } = await setUp(4 * MIB);
    chmodSync(join(from, "file"), 0o644);
    await app.updateSettings({ sftpSpeedLimitKbps: 64 });
    const taskId = await start();
    await report(taskId, "running", (task) => task.bytesTransferred > 0);
    await app.invoke("sftp_cancel_transfer", { taskId });
    await report(taskId, "cancelled");
    await app.updateSettings({ sftpSpeedLimitKbps: 0 });
    // The source made private since the copy began, or a partial that an older program left open to others.
    if (direction === "download") chmodSync(join(from, "file"), 0o600);
    else chmodSync(join(to, PARTIAL), 0o644);
    // Whoever opened it meanwhile reads on through what they hold.
    const held = openSync(join(to, PARTIAL), "r");
    const kept = fstatSync(held).size;
    expect(kept).toBeGreaterThan(0);

    expect((await copy()).status).toBe("completed");
    expect(arrived().equals(content)).toBe(true);
    expect(fstatSync(held).size).toBe(kept);
    closeSync(held);
    expect(readdirSync(to)).toEqual(["file"]);
    if (direction === "download") expect(statSync(join(to, "file")).mode & 0o777).toBe(0o600);
  });

  test("a connection cut at any point leaves the destination as it was", async () => {
    const { app, server, to, content, copy, arrived } = await setUp(24 * MIB);
    writeFiles(to, { file: "old" });
    const relay = await startRelay(server.port);
    const connect = async () => {
      const files = new RemoteFiles(app, (await app.connect(server, { port: relay.port })).sessionId);
      await files.call("list_dir", { path: to });
      return files;
    };

    for (const bytes of [600, 100 * KIB, 3 * MIB, 9 * MIB]) {
      const files = await connect();
      void relay.after(bytes, "cut");
      expect((await copy(files)).status).toBe("failed");
      expect(arrived().toString()).toBe("old");
      if (existsSync(join(to, PARTIAL))) expect(isStartOf(content, arrived(PARTIAL))).toBe(true);
    }

    const before = relay.bytes.up + relay.bytes.down;
    expect((await copy(await connect())).status).toBe("completed");
    expect(arrived().equals(content)).toBe(true);
    expect(relay.bytes.up + relay.bytes.down - before).toBeLessThan(content.length);
  });

  test("a file at the partial's name that this program did not leave there is neither built on nor touched", async () => {
    const { files, from, to, content, copy, arrived } = await setUp(8 * MIB);
    const partial = join(to, PARTIAL);
    // The start of the very source, too, is someone else's file.
    const leftovers = [
      () => writeFileSync(partial, content.subarray(0, 3 * MIB)),
      () => writeFileSync(partial, randomBytes(3 * MIB)),
      () => writeFileSync(partial, Buffer.alloc(9 * MIB)),
      () => symlinkSync(join(writeFiles(to, { victim: "victim" }), "victim"), partial),
    ];
    for (const leave of leftovers) {
      leave();
      const left = readFileSync(partial);
      expect((await copy()).status).toBe("completed");
      expect(arrived().equals(content)).toBe(true);
      expect(readFileSync(partial).equals(left)).toBe(true);
      unlinkSync(partial);
    }
    expect(arrived("victim").toString()).toBe("victim");

    // A finished file that only bears such a name: copied first, it is the other's partial file to nobody.
    writeFiles(from, { [PARTIAL]: randomBytes(3 * MIB) });
    const source = join(from, PARTIAL);
    await files.transfer(direction, source, to);
    expect((await copy()).status).toBe("completed");
    expect(arrived().equals(content)).toBe(true);
    expect(arrived(PARTIAL).equals(readFileSync(source))).toBe(true);
  });

  test("a partial rewritten by someone else after the program was killed is passed by, not emptied", async () => {
    const { app, server, to, content, start, copy, arrived, report } = await setUp(8 * MIB);
    await app.updateSettings({ sftpSpeedLimitKbps: 2048 });
    await report(await start(), "running", (task) => task.bytesTransferred > MIB);
    await app.kill();
    await app.restart();
    await app.updateSettings({ sftpSpeedLimitKbps: 0 });
    // Rewritten in place, it keeps its file number and stays within what the killed transfer was to write.
    const theirs = randomBytes(2 * MIB);
    writeFileSync(join(to, PARTIAL), theirs);

    expect((await copy(new RemoteFiles(app, (await app.connect(server)).sessionId))).status).toBe("completed");
    expect(arrived().equals(content)).toBe(true);
    expect(arrived(PARTIAL).equals(theirs)).toBe(true);
  });

  test("a record of a partial that points to a file elsewhere is not followed", async () => {
    const { app, server, content, start, copy, arrived, report } = await setUp(8 * MIB);
    await app.updateSettings({ sftpSpeedLimitKbps: 2048 });
    const taskId = await start();
    await report(taskId, "running", (task) => task.bytesTransferred > MIB);
    await app.invoke("sftp_cancel_transfer", { taskId });
    await report(taskId, "cancelled");
    await app.updateSettings({ sftpSpeedLimitKbps: 0 });

    // A file on the same disk, so of the recorded device, named in the record with all else that tells the partial.
    const victim = join(writeFiles(tempDir("kept"), { victim: randomBytes(2 * MIB) }), "victim");
    utimesSync(victim, 1_700_000_000, 1_700_000_000);
    const before = readFileSync(victim);
    const { ino, mtimeNs } = statSync(victim, { bigint: true });
    const records = join(app.dataDir, "transfer-partials.json");
    const { partials } = JSON.parse(readFileSync(records, "utf8"));
    expect(partials).toHaveLength(1);
    Object.assign(partials[0], {
      partial: victim,
      written: 8 * MIB,
      node: Number(ino),
      modifiedNs: Number(mtimeNs),
    });
    writeFileSync(records, JSON.stringify({ partials }));
    await app.restart();

    expect((await copy(new RemoteFiles(app, (await app.connect(server)).sessionId))).status).toBe("completed");
    expect(arrived().equals(content)).toBe(true);
    expect(readFileSync(victim).equals(before)).toBe(true);
  });

  // 64 bytes changed in place inside what the first attempt kept, which a few samples would miss.
  const changedInPlace = (content: Buffer) => {
    const changed = Buffer.from(content);
    randomBytes(64).copy(changed, MIB + 4097);
    return changed;
  };
  test.each([
    ["replaced and dated older", () => randomBytes(8 * MIB), (path: string) => utimesSync(path, 1e6, 1e6)],
    ["replaced and dated as before", () => randomBytes(8 * MIB), () => {}],
    ["changed in place and dated as before", changedInPlace, () => {}],
  ])("a source %s after a cancel is copied again from its start", async (_, change, date) => {
    const { app, from, to, content, start, copy, arrived, report } = await setUp(8 * MIB);
    await app.updateSettings({ sftpSpeedLimitKbps: 2048 });
    const taskId = await start();
    await report(taskId, "running", (task) => task.bytesTransferred > 2 * MIB);
    await app.invoke("sftp_cancel_transfer", { taskId });
    await report(taskId, "cancelled");
    await app.updateSettings({ sftpSpeedLimitKbps: 0 });

    const source = join(from, "file");
    const { atime, mtime } = statSync(source);
    const replacement = change(content);
    writeFileSync(source, replacement);
    utimesSync(source, atime, mtime);
    date(source);
    expect((await copy()).status).toBe("completed");
    expect(arrived().equals(replacement)).toBe(true);
    expect(readdirSync(to)).toEqual(["file"]);
  });

  test("a source changed in place during a pause is not joined to what came before", async () => {
    const { app, from, files, content, start, arrived, report } = await setUp(8 * MIB);
    await app.updateSettings({ sftpSpeedLimitKbps: 2048 });
    const taskId = await start();
    await report(taskId, "running", (task) => task.bytesTransferred > 2 * MIB);
    await app.invoke("sftp_pause_transfer", { taskId });
    await report(taskId, "paused");
    const source = join(from, "file");
    const { atime, mtime } = statSync(source);
    const changed = changedInPlace(content);
    writeFileSync(source, changed);
    utimesSync(source, atime, mtime);
    await app.updateSettings({ sftpSpeedLimitKbps: 0 });
    await app.invoke("sftp_resume_transfer", { taskId });
    const [ended] = await files.ended([taskId]);
    // An upload fails, and the next attempt starts afresh; a download starts again at once.
    if (direction === "upload") {
      expect(ended).toMatchObject({
        status: "failed",
        error: `'${source}' changed while it was sent; the destination is as it was`,
      });
      return;
    }
    expect(ended.status).toBe("completed");
    expect(arrived().equals(changed)).toBe(true);
  });

  test("the copy keeps the source's x bits, and is never more readable than the source or the file it replaces", async () => {
    const { files, server, from, to } = await setUp(0);
    const modes = { key: 0o600, script: 0o755, plain: 0o644, over: 0o644 };
    writeFiles(from, { key: "k", script: "s", plain: "p", over: "o" });
    for (const [name, mode] of Object.entries(modes)) chmodSync(join(from, name), mode);
    writeFiles(to, { over: "private" });
    chmodSync(join(to, "over"), 0o600);
    for (const name of Object.keys(modes)) {
      expect((await files.transfer(direction, join(from, name), to))[0].status).toBe("completed");
    }
    const modeOf = (name: string) => (statSync(join(to, name)).mode & 0o777).toString(8);
    expect(Object.keys(modes).map(modeOf)).toEqual(["600", "755", "644", "600"]);

    // An account that may give a file to another keeps the owner of the file it replaces.
    if (direction === "upload" && server.username === "root") {
      writeFiles(from, { owned: "mine" });
      writeFiles(to, { owned: "theirs" });
      chownSync(join(to, "owned"), 33, 33);
      expect((await files.transfer(direction, join(from, "owned"), to))[0].status).toBe("completed");
      expect(statSync(join(to, "owned"))).toMatchObject({ uid: 33, gid: 33 });
    }
  });

  test("a folder's pipes and sockets are skipped with a reason, and nothing reads them", async () => {
    const { files, from, to } = await setUp(0);
    const tree = writeFiles(join(from, "tree"), { file: "data" });
    await run("mkfifo", [join(tree, "pipe")]);
    const socket = createServer().listen(join(tree, "socket"));
    await once(socket, "listening");
    const tasks = await files.transfer(direction, tree, to, true);
    socket.close();
    const byName = Object.fromEntries(tasks.map((task) => [task.fileName, task.error ?? task.status]));
    expect(byName).toEqual({
      file: "completed",
      pipe: expect.stringMatching(
        /^skipped '.*\/tree\/pipe': it is a device, a pipe or a socket, and only files are sent$/,
      ),
      socket: expect.stringMatching(/^skipped '.*\/tree\/socket': it is a device/),
    });
    expect(readdirSync(join(to, "tree"))).toEqual(["file"]);
  });

  test("jobs for one destination run in turn, and the last one wins", async () => {
    const { files, from, to, start, arrived } = await setUp(4 * MIB);
    writeFiles(from, { "other/file": "last" });
    const ids = [await start(), await start(), ...(await files.start(direction, join(from, "other/file"), to))];
    expect((await files.ended(ids)).map((task) => task.status)).toEqual(Array(3).fill("completed"));
    expect(arrived().toString()).toBe("last");
  });

  test.each(["plain", "short-reads", "reversed-replies", "many-extensions"])(
    "a lawful but odd server (%s)",
    async (trick) => {
      const { to, content, copy, arrived } = await setUp(2 * MIB + 77, tampering(trick));
      writeFiles(to, { file: "old" });
      expect((await copy()).status).toBe("completed");
      expect(arrived().equals(content)).toBe(true);
    },
  );

  test("a full disk fails the task and keeps the old file", async () => {
    const { app, to, copy, arrived } = await setUp(4 * MIB, {
      sftp: "trap '' XFSZ; prlimit --fsize=1000000 /usr/lib/openssh/sftp-server",
    });
    if (direction === "download") await run("prlimit", [`--pid=${app.process.pid}`, "--fsize=1000000"]);
    writeFiles(to, { file: "old" });
    expect(await copy()).toMatchObject({ status: "failed", error: expect.stringMatching(/disk full|too large/) });
    // The server's end of the channel may have gone with its failure, which the first retry meets.
    for (let retry = 0; retry < 3; retry++) expect((await copy()).status).toBe("failed");
    expect(arrived().toString()).toBe("old");
    // Each retry goes on from the one partial file, and leaves no other.
    expect(readdirSync(to).sort()).toEqual(["file", PARTIAL]);
  });
});

test("the speed limit is for all transfers together", async () => {
  const { app, files, local, remote } = await startSftp();
  await app.updateSettings({ sftpSpeedLimitKbps: 1024 });
  writeFiles(local, { up: randomBytes(MIB) });
  writeFiles(remote, { down: randomBytes(MIB) });

  const began = performance.now();
  await Promise.all([
    files.transfer("upload", `${local}/up`, remote),
    files.transfer("download", `${remote}/down`, local),
  ]);
  // Half a second's worth may have been saved up. A busy machine only takes longer.
  expect(performance.now() - began).toBeGreaterThan(1450);
});

test("waiting tasks start in order, and a disconnect cancels the rest", async () => {
  const { app, files, local, remote } = await startSftp();
  await app.updateSettings({ sftpConcurrency: 1, sftpSpeedLimitKbps: 1 });
  const names = ["a", "b", "c", "d"];
  writeFiles(local, Object.fromEntries(names.map((name) => [name, randomBytes(MIB)])));
  const ids = await files.call("upload", { localPaths: names.map((name) => join(local, name)), remoteDir: remote });
  const started = () => app.events("transfer-progress").filter((task) => task.status === "running");

  await app.nextEvent("transfer-progress", (task) => task.status === "running");
  await app.invoke("sftp_cancel_transfer", { taskId: ids[1] });
  await app.invoke("sftp_cancel_transfer", { taskId: ids[0] });
  await app.nextEvent("transfer-progress", (task) => task.status === "running" && task.fileName !== "a");
  await app.invoke("disconnect_session", { sessionId: files.sessionId });

  expect((await files.ended(ids)).map((task) => task.status)).toEqual(Array(4).fill("cancelled"));
  expect([...new Set(started().map((task) => task.fileName))]).toEqual(["a", "c"]);
});

test.each(["atomic", "plain"])("a folder that stands where an upload goes stays there (%s rename)", async (rename) => {
  const { files, local, remote } = await startSftp(rename === "plain" ? tampering("plain") : undefined);
  writeFiles(local, { file: "new" });
  writeFiles(remote, { "file/inner": "kept" });
  const [task] = await files.transfer("upload", `${local}/file`, remote);
  expect(task).toMatchObject({ status: "failed", error: expect.stringContaining("; the old file is as it was") });
  expect(readdirSync(remote).sort()).toEqual(["file", PARTIAL]);
  expect(readFileSync(join(remote, "file/inner"), "utf8")).toBe("kept");
});

test("links are neither uploaded nor overwritten", async () => {
  const { files, local, remote } = await startSftp();
  writeFiles(local, { "dir/file": "", target: "kept" });
  writeFiles(remote, { link: "new" });
  symlinkSync("target", join(local, "link"));

  expect(await files.failure("upload", { localPaths: [`${local}/dir`, `${local}/link`], remoteDir: remote })).toBe(
    `refusing to upload top-level symlink '${local}/link'`,
  );
  expect(readdirSync(remote)).toEqual(["link"]);
  expect(await files.transfer("download", `${remote}/link`, local)).toMatchObject([
    { status: "failed", error: `refusing to overwrite local symlink '${local}/link'` },
  ]);
  expect(readFileSync(join(local, "target"), "utf8")).toBe("kept");
});

test("a download makes each folder as it meets it, takes away those that hold nothing after a failure, and writes through no link", async () => {
  const { files, local, remote } = await startSftp();
  const deep = "d/".repeat(65);
  writeFiles(remote, { [`tree/${deep}file`]: "", "tree/empty/": "", "tree/sub/file": "theirs" });
  writeFiles(local, { "to/kept/file": "", "victim/": "" });
  expect(
    await files.failure("download", { remotePath: `${remote}/tree`, localDir: `${local}/to/new`, isDir: true }),
  ).toBe(`maximum SFTP recursion depth (64) exceeded at '${remote}/tree/${deep.slice(0, -1)}'`);
  expect(readdirSync(join(local, "to"))).toEqual(["kept"]);

  mkdirSync(join(local, "to/tree"));
  symlinkSync(join(local, "victim"), join(local, "to/tree/sub"));
  rmSync(join(remote, "tree/d"), { recursive: true });
  expect(await files.failure("download", { remotePath: `${remote}/tree`, localDir: `${local}/to`, isDir: true })).toBe(
    `refusing to download into '${local}/to/tree/sub': it is a link`,
  );
  expect(readdirSync(join(local, "victim"))).toEqual([]);
  expect(readdirSync(join(local, "to/tree")).sort()).toEqual(["sub"]);

  expect(
    await files.failure("download", { remotePath: `${remote}/none`, localDir: `${local}/single`, isDir: false }),
  ).toMatch(/no such file/i);
  expect(existsSync(join(local, "single"))).toBe(false);
});

describe("another account that may write to a shared folder", () => {
  test.each([
    [
      "swaps-sub-at-open",
      "",
      /^'.*\/shared\/tree\/sub' leads to '.*\/victim' now, not to the folder where '.*\/sub\/a' was listed/,
    ],
    // Where REALPATH follows no link, each folder on the way is looked at by its own name.
    ["swaps-sub-at-open-lexical", "", /^'.*\/shared\/tree\/sub' is a link now, not the folder that was listed/],
    ["swaps-sub-at-open-lexical", "deep/", /^'.*\/shared\/tree\/sub' is a link now, not the folder that was listed/],
  ])(
    "swapping a folder for a link as a file in it is opened gets nothing from behind the link (%s, %s)",
    async (trick, inner, error) => {
      const { files, server, local } = await startSftp(tampering(trick));
      const home = server.home;
      writeFiles(home, { [`shared/tree/sub/${inner}a`]: "a", "shared/tree/b": "b", [`victim/${inner}a`]: "secret" });
      const tasks = await files.transfer("download", join(home, "shared/tree"), local, true);
      const byName = Object.fromEntries(tasks.map((task) => [task.fileName, task]));
      expect(byName.b.status).toBe("completed");
      expect(byName.a).toMatchObject({ status: "failed", error: expect.stringMatching(error) });
      expect(readdirSync(join(local, `tree/sub/${inner}`))).toEqual([]);
    },
  );

  test.each(["swaps-file", "swaps-file-lexical"])(
    "a file that became a link since its folder was listed is not downloaded (%s)",
    async (trick) => {
      const { files, server, local } = await startSftp(tampering(trick));
      const home = server.home;
      writeFiles(home, { "shared/tree/f": "f", "shared/tree/g": "g", "victim/secret": "secret" });
      const tasks = await files.transfer("download", join(home, "shared/tree"), local, true);
      expect(Object.fromEntries(tasks.map((task) => [task.fileName, task.error ?? task.status]))).toEqual({
        f: `refusing to download '${home}/shared/tree/f': it is not a regular file`,
        g: "completed",
      });
      expect(readdirSync(join(local, "tree"))).toEqual(["g"]);
    },
  );

  test("a named pipe put where a listed file was costs that file alone, and its channel, not the other files", async () => {
    const { files, server, local } = await startSftp(tampering("pipe-at-file"), undefined, {
      env: { TESSARON_SFTP_ANSWER_LIMIT_MS: "1500" },
    });
    const home = server.home;
    const others = { g: randomBytes(3 * MIB), h: randomBytes(5 * MIB), i: "i", j: randomBytes(2 * MIB) };
    writeFiles(join(home, "shared/tree"), { f: "f", ...others });
    const tasks = await files.transfer("download", join(home, "shared/tree"), local, true);
    const byName = Object.fromEntries(tasks.map((task) => [task.fileName, task]));
    expect(byName.f).toMatchObject({
      status: "failed",
      error: expect.stringMatching(
        /^refusing to download '.*\/shared\/tree\/f': it is not a regular file$|gave no answer to opening '.*\/shared\/tree\/f'/,
      ),
    });
    for (const [name, content] of Object.entries(others)) {
      expect(byName[name].error ?? byName[name].status).toBe("completed");
      expect(readFileSync(join(local, "tree", name)).equals(Buffer.from(content))).toBe(true);
    }
    expect(readdirSync(join(local, "tree")).sort()).toEqual(Object.keys(others));
    // The session goes on, on a fresh channel.
    expect((await files.call("list_dir", { path: join(home, "shared") })).entries).toHaveLength(1);
  });

  test("an upload on the channel given up for a pipe goes on over a fresh one, and leaves no partial behind", async () => {
    const { app, files, server, local } = await startSftp(tampering("pipe-at-file"), undefined, {
      env: { TESSARON_SFTP_ANSWER_LIMIT_MS: "1500" },
    });
    const home = server.home;
    writeFiles(join(home, "shared/tree"), { f: "f", g: "g" });
    const content = randomBytes(12 * MIB);
    writeFiles(local, { big: content, "down/": "" });
    mkdirSync(join(home, "up"));
    await app.updateSettings({ sftpSpeedLimitKbps: 4 * KIB });
    const [upload] = await files.start("upload", join(local, "big"), join(home, "up"));
    await app.nextEvent("transfer-progress", (t) => t.taskId === upload && t.bytesTransferred >= MIB);
    const tasks = await files.transfer("download", join(home, "shared/tree"), join(local, "down"), true);
    expect(tasks.map((task) => [task.fileName, task.status])).toEqual(expect.arrayContaining([["g", "completed"]]));
    const [uploaded] = await files.ended([upload]);
    expect(uploaded.error ?? uploaded.status).toBe("completed");
    expect(readFileSync(join(home, "up/big")).equals(content)).toBe(true);
    expect(readdirSync(join(home, "up"))).toEqual(["big"]);
  });

  test("a server that resolves the paths of folders alone gives a folder download whole", async () => {
    const { files, local, remote } = await startSftp(tampering("realpath-folders-only"));
    writeFiles(remote, { "tree/a": "a", "tree/sub/b": "b" });
    const tasks = await files.transfer("download", join(remote, "tree"), local, true);
    expect(tasks.map((task) => task.error ?? task.status)).toEqual(["completed", "completed"]);
    expect(readFileSync(join(local, "tree/sub/b"), "utf8")).toBe("b");
  });

  test.each([
    ["swaps-sub-at-open", "", /^'.*\/shared\/up\/sub' leads to '.*\/victim' now, not to what was listed at/],
    ["swaps-sub-at-open-lexical", "deep/", /^'.*\/shared\/up\/sub' is a link now, not the folder that was listed/],
  ])(
    "swapping a folder that the upload made for a link puts nothing behind the link (%s, %s)",
    async (trick, inner, error) => {
      const { files, server, local } = await startSftp(tampering(trick));
      const home = server.home;
      writeFiles(local, { [`up/sub/${inner}a`]: "new", "up/b": "b" });
      writeFiles(home, { "shared/": "", [`victim/${inner}a`]: "secret" });
      chmodSync(join(home, `victim/${inner}a`), 0o600);
      const tasks = await files.transfer("upload", join(local, "up"), join(home, "shared"));
      const byName = Object.fromEntries(tasks.map((task) => [task.fileName, task]));
      expect(byName.b.status).toBe("completed");
      expect(byName.a).toMatchObject({ status: "failed", error: expect.stringMatching(error) });
      const victim = join(home, `victim/${inner}a`);
      expect([readFileSync(victim, "utf8"), (statSync(victim).mode & 0o777).toString(8)]).toEqual(["secret", "600"]);
    },
  );

  test("a local folder that the download made, swapped for a link before its file is written, gets nothing", async () => {
    const { app, files, local, remote } = await startSftp();
    await app.updateSettings({ sftpConcurrency: 1, sftpSpeedLimitKbps: 64 });
    writeFiles(remote, { "tree/big": randomBytes(128 * KIB), "tree/sub/a": "theirs" });
    writeFiles(local, { "victim/a": "mine" });
    const ids = await files.start("download", join(remote, "tree"), join(local, "to"), true);
    await app.nextEvent("transfer-progress", (task) => task.fileName === "big" && task.status === "running");
    renameSync(join(local, "to/tree/sub"), join(local, "to/tree/sub.old"));
    symlinkSync(join(local, "victim"), join(local, "to/tree/sub"));
    await app.updateSettings({ sftpSpeedLimitKbps: 0 });
    const byName = Object.fromEntries((await files.ended(ids)).map((task) => [task.fileName, task]));
    expect(byName.big.status).toBe("completed");
    expect(byName.a.error).toBe(
      `'${local}/to/tree/sub' is not the folder that the download made at '${local}/to/tree/sub' any more; nothing was written there`,
    );
    expect(readdirSync(join(local, "victim"))).toEqual(["a"]);
    expect(readFileSync(join(local, "victim/a"), "utf8")).toBe("mine");
  });

  test.skipIf(process.getuid?.() !== 0)(
    "an upload's partial that another account replaced with a file of its own, of the same size and time, is not written to",
    async () => {
      const { app, files, local, remote } = await startSftp();
      const content = randomBytes(4 * MIB);
      writeFiles(local, { file: content });
      await app.updateSettings({ sftpSpeedLimitKbps: 32 });
      const [taskId] = await files.start("upload", join(local, "file"), remote);
      await app.nextEvent("transfer-progress", (t) => t.taskId === taskId && t.bytesTransferred > 0);
      await app.invoke("sftp_cancel_transfer", { taskId });
      await app.nextEvent("transfer-progress", (t) => t.taskId === taskId && t.status === "cancelled");
      const partial = join(remote, PARTIAL);
      const { size, mtime } = statSync(partial);
      // Theirs, open to the user as well: the user's account may be root, which may write to any file.
      const theirs = randomBytes(size);
      rmSync(partial);
      writeFileSync(partial, theirs, { mode: 0o600 });
      chownSync(partial, 4242, 4242);
      utimesSync(partial, mtime, mtime);
      await app.updateSettings({ sftpSpeedLimitKbps: 0 });
      expect((await files.transfer("upload", join(local, "file"), remote))[0].status).toBe("completed");
      expect(readFileSync(join(remote, "file")).equals(content)).toBe(true);
      expect(statSync(join(remote, "file")).uid).not.toBe(4242);
      expect(readFileSync(partial).equals(theirs)).toBe(true);
    },
  );

  test("a file of an upload's folder that a link swapped in on the local side would lead elsewhere is not sent", async () => {
    const { app, files, local, remote } = await startSftp();
    await app.updateSettings({ sftpConcurrency: 1, sftpSpeedLimitKbps: 64 });
    writeFiles(local, {
      first: randomBytes(128 * KIB),
      "up/sub/a": "a",
      "up/b": "b",
      "victim/a": "mine",
      "victim/b": "mine",
    });
    const [first] = await files.start("upload", join(local, "first"), remote);
    await app.nextEvent("transfer-progress", (task) => task.taskId === first && task.status === "running");
    // Planned behind the first, and changed before their turn: a folder on the way and a file itself.
    const ids = await files.start("upload", join(local, "up"), remote);
    renameSync(join(local, "up/sub"), join(local, "up/sub.old"));
    symlinkSync(join(local, "victim"), join(local, "up/sub"));
    rmSync(join(local, "up/b"));
    symlinkSync(join(local, "victim/b"), join(local, "up/b"));
    await app.updateSettings({ sftpSpeedLimitKbps: 0 });
    const byName = Object.fromEntries((await files.ended(ids)).map((task) => [task.fileName, task.error]));
    expect(byName).toEqual({
      a: `'${local}/up/sub/a' is not where the upload found it in '${local}/up/sub' any more; nothing of it was sent`,
      b: expect.stringContaining("symbolic links"),
    });
    expect(readdirSync(join(remote, "up"), { recursive: true }).sort()).toEqual(["sub"]);
  });

  test("an upload writes into no folder that stands as a link where it would make one", async () => {
    const { files, server, local } = await startSftp();
    const home = server.home;
    writeFiles(local, { "up/sub/a": "new" });
    writeFiles(home, { "shared/up/": "", "victim/a": "secret" });
    symlinkSync(join(home, "victim"), join(home, "shared/up/sub"));
    expect(await files.failure("upload", { localPaths: [join(local, "up")], remoteDir: join(home, "shared") })).toBe(
      `refusing to upload into '${home}/shared/up/sub': it is a link`,
    );
    expect(readdirSync(join(home, "victim"))).toEqual(["a"]);
    // The folder that the user chose may be a link, to upload into or to download.
    symlinkSync(join(home, "shared"), join(home, "door"));
    rmSync(join(home, "shared/up/sub"));
    writeFiles(local, { top: "top" });
    const localPaths = [join(local, "up"), join(local, "top")];
    const up = await files.ended(await files.call("upload", { localPaths, remoteDir: join(home, "door") }));
    expect(up.map((task) => task.error ?? task.status)).toEqual(["completed", "completed"]);
    expect(readFileSync(join(home, "shared/up/sub/a"), "utf8")).toBe("new");
    const down = await files.transfer("download", join(home, "door"), join(local, "back"), true);
    expect(down.map((task) => task.error ?? task.status)).toEqual(["completed", "completed"]);
    expect(readFileSync(join(local, "back/door/up/sub/a"), "utf8")).toBe("new");
  });
});

describe("a hostile server", () => {
  test.each([
    ["escaping-name", "unsafe or invalid entry name: '../escaped'"],
    ["lying-count", "malformed SFTP reply"],
    ["endless-listing", "directory listing is too large"],
  ])("cannot lead a walk astray (%s)", async (trick, error) => {
    const { files, local, remote } = await startSftp(tampering(trick));
    writeFiles(remote, { "dir/file": "", escaped: "" });
    expect(await files.failure("download", { remotePath: `${remote}/dir`, localDir: local, isDir: true })).toBe(error);
    expect(readdirSync(local)).toEqual([]);
    if (trick !== "endless-listing") await files.failure("delete", { path: `${remote}/dir`, isDir: true });
    expect(readdirSync(remote)).toContain("escaped");
  });

  test("that names entries to lead elsewhere, or to write to the screen, lists them once and shows them readably", async () => {
    const { files, local, remote } = await startSftp(tampering("hostile-names"));
    writeFiles(remote, { "dir/file": "" });
    const listing = await files.call("list_dir", { path: `${remote}/dir` });
    expect(listing.entries.map((entry: Json) => [entry.name, entry.path]).sort()).toEqual(
      ["\x1b[2J", "dup", "\u202eexe.txt"].map((name) => [name, `${remote}/dir/${name}`]).sort(),
    );
    expect(await files.failure("download", { remotePath: `${remote}/dir`, localDir: local, isDir: true })).toBe(
      "unsafe or invalid entry name: '\\x1b]0;owned\\x07/x'",
    );
    expect(readdirSync(local)).toEqual([]);
  });

  test("that names a file it cannot remove has the name quoted readably", async () => {
    const { files, remote } = await startSftp(tampering("screen-name"));
    writeFiles(remote, { "dir/file": "" });
    expect(await files.failure("delete", { path: `${remote}/dir`, isDir: true })).toBe(
      `failed removing file '${remote}/dir/\\x1b[2Jx': No such file`,
    );
  });

  test("whose tree holds millions of files fails the download whole, within bounded memory", async () => {
    const { app, files, local, remote } = await startSftp(tampering("made-up-entries"));
    for (const folder of ["a", "b"]) mkdirSync(join(remote, "tree", folder, "entries-60000"), { recursive: true });
    const before = app.rss();
    expect(await files.failure("download", { remotePath: `${remote}/tree`, localDir: local, isDir: true })).toBe(
      "too many files and folders for one transfer: at most 100000 may be planned at once",
    );
    if (measuresMemory) expect(app.rss("peak") - before).toBeLessThan(512 * MIB);
    expect(readdirSync(local, { recursive: true }).filter((name) => String(name).endsWith(".log"))).toEqual([]);
    expect((await files.call("list_dir", { path: remote })).entries).toHaveLength(1);
  });

  test("whose folders hold folders without end is walked as a task that can be cancelled", async () => {
    const { app, files, local, remote } = await startSftp(tampering("endless-tree"));
    mkdirSync(join(remote, "endless"));
    const walk = { remotePath: `${remote}/endless`, localDir: local, isDir: true };
    const failure = files.failure("download", walk);
    const planning = await app.nextEvent("transfer-progress", (task) => task.status === "running");
    expect(planning).toMatchObject({ fileName: "endless", remotePath: `${remote}/endless` });
    await app.invoke("sftp_cancel_transfer", { taskId: planning.taskId });
    expect(await failure).toBe("operation cancelled");
    const end = (status: string) => (task: Json) => task.taskId === planning.taskId && task.status === status;
    expect(await app.nextEvent("transfer-progress", end("cancelled"))).toMatchObject({ error: null });
    // The folders it made hold nothing, and go with it; nothing makes more afterwards.
    expect(readdirSync(local)).toEqual([]);
    await files.call("list_dir", { path: remote });
    expect(readdirSync(local)).toEqual([]);
  });

  test.each([
    ["huge-packet", "invalid SFTP packet length 4294967280"],
    ["lying-length", "malformed SFTP reply"],
    ["too-much-data", "server answered a read of 4 bytes with 500000"],
    ["no-data", "server answered a read of 4 bytes with 0"],
    ["unknown-id", "SFTP reply to an unknown request"],
    ["twice-answered", "SFTP reply to an unknown request"],
    ["wrong-type", "unexpected SFTP reply"],
    ["huge-handle", "invalid SFTP packet length 1048585"],
  ])("fails the download and nothing else (%s)", async (trick, error) => {
    const { files, local, remote } = await startSftp(tampering(trick));
    writeFiles(remote, { file: "data" });
    expect(await files.transfer("download", `${remote}/file`, local)).toMatchObject([{ status: "failed", error }]);
    expect(readdirSync(local)).toEqual([]);
    expect((await files.call("list_dir", { path: remote })).entries).toHaveLength(1);
  });

  test("whose attributes claim more than the reply holds is refused before anything is written", async () => {
    const { files, local, remote } = await startSftp(tampering("odd-attrs"));
    writeFiles(remote, { file: "data" });
    expect(await files.failure("download", { remotePath: `${remote}/file`, localDir: local, isDir: false })).toBe(
      "malformed SFTP reply",
    );
    expect(readdirSync(local)).toEqual([]);
  });

  test.each([
    ["unstored-writes", /^the server holds 0 bytes in '.*\/file\.tessaron\.part' where 3145728 were written/],
    ["huge-size", /^the server holds 18446744073709551615 bytes in '.*' where 3145728 were written/],
    ...["zeroed-writes", "drops-a-write"].map((trick): [string, RegExp] => [
      trick,
      /^the server holds other bytes in '.*\/file\.tessaron\.part' than were written, between offsets 0 and 3145728; the old file is as it was$/,
    ]),
    [
      "refused-rename",
      /^failed committing uploaded file .*: Failure; the old file is as it was, the new one is at '.*\/file\.tessaron\.part'$/,
    ],
    [
      "refused-plain-rename",
      /^failed committing uploaded file .*: Failure; the old file is back in place, the new one is at '.*\/file\.tessaron\.part'$/,
    ],
    ...["ignored-rename", "ignored-plain-rename"].map((trick): [string, RegExp] => [
      trick,
      /^failed committing uploaded file .*: the server answered the rename with ok, but '.*\/file' now holds a file of 3 bytes and '.*\/file\.tessaron\.part' a file of 3145728 bytes$/,
    ]),
  ])("whose word does not hold fails the upload and keeps the old file (%s)", async (trick, error) => {
    const { files, local, remote } = await startSftp(tampering(trick));
    const content = randomBytes(3 * MIB);
    writeFiles(local, { file: content });
    writeFiles(remote, { file: "old" });
    expect(await files.transfer("upload", `${local}/file`, remote)).toMatchObject([{ status: "failed", error }]);
    expect(readFileSync(join(remote, "file"), "utf8")).toBe("old");
    expect(readdirSync(remote).sort()).toEqual(["file", PARTIAL]);
    if (trick.includes("rename")) expect(readFileSync(join(remote, PARTIAL)).equals(content)).toBe(true);
  });

  test("whose file goes on past its size fails the download, and no device is read", async () => {
    const { files, local, remote } = await startSftp(tampering("halved-size"));
    writeFiles(remote, { file: randomBytes(MIB) });
    writeFiles(local, { file: "old" });
    expect(await files.transfer("download", `${remote}/file`, local)).toMatchObject([
      {
        status: "failed",
        error: `the server sent more of '${remote}/file' than the ${MIB / 2} bytes it said the file holds`,
      },
    ]);
    expect(await files.transfer("download", "/dev/zero", local)).toMatchObject([
      { status: "failed", error: "refusing to download '/dev/zero': it is not a regular file" },
    ]);
    expect(readdirSync(local)).toEqual(["file"]);
    expect(readFileSync(join(local, "file"), "utf8")).toBe("old");
  });

  test.each(["short-file", "huge-size"])("whose file ends short of its size fails the download (%s)", async (trick) => {
    const { files, local, remote } = await startSftp(tampering(trick));
    writeFiles(remote, { file: randomBytes(MIB) });
    writeFiles(local, { file: "old" });
    const [task] = await files.transfer("download", `${remote}/file`, local);
    expect(task).toMatchObject({
      status: "failed",
      error: expect.stringMatching(/^'.*\/file' ended after \d+ of the \d+ bytes it was said to hold/),
    });
    expect(readFileSync(join(local, "file"), "utf8")).toBe("old");
  });

  test("that refuses one write among many is left with no gap", async () => {
    const { files, local, remote } = await startSftp(tampering("refuses-third-write"));
    const content = randomBytes(2 * MIB);
    writeFiles(local, { file: content });
    expect(await files.transfer("upload", `${local}/file`, remote)).toMatchObject([{ status: "failed" }]);
    expect(statSync(join(remote, PARTIAL)).size).toBe(2 * 255 * KIB);
    await files.transfer("upload", `${local}/file`, remote);
    expect(readFileSync(join(remote, "file")).equals(content)).toBe(true);
  });
});
