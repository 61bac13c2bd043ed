import {
  chmodSync,
  existsSync,
  linkSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  statSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { type Json, run, startHeadless, tempDir, writeFiles } from "../support";
import { startSftp, tampering } from "../support/sftp";

const modeOf = (path: string) => (statSync(path).mode & 0o7777).toString(8);
const namesOf = (listing: Json) => listing.entries.map((entry: Json) => entry.name);

test("a listing describes and orders its entries", async () => {
  const { files, server, remote } = await startSftp();
  writeFiles(remote, { B: "12345", a: "", "z/": "" });
  writeFileSync(Buffer.from(`${remote}/n\xff`, "latin1"), "");
  chmodSync(join(remote, "B"), 0o4755);
  symlinkSync("z", join(remote, "link"));
  symlinkSync("nowhere", join(remote, "dangling"));

  const listing = await files.call("list_dir", { path: ` ${remote}//./ ` });
  expect(listing.path).toBe(remote);
  expect(namesOf(listing)).toEqual(["link", "z", "a", "B", "dangling", "n\uDCFF"]);
  expect(listing.entries[0]).toMatchObject({ isDir: true, isSymlink: true, linkTarget: "z" });
  expect(listing.entries[4]).toMatchObject({ isDir: false, linkTarget: "nowhere", permissionsStr: "lrwxrwxrwx" });
  expect(listing.entries[3]).toEqual({
    name: "B",
    path: `${remote}/B`,
    isDir: false,
    isSymlink: false,
    linkTarget: null,
    size: 5,
    permissionsOctal: "4755",
    permissionsStr: "-rwxr-xr-x",
    modifiedTs: Math.floor(statSync(join(remote, "B")).mtimeMs / 1000),
    owner: expect.stringMatching(/^[a-z]/),
    group: expect.stringMatching(/^[a-z]/),
  });

  expect((await files.call("list_dir", { path: "" })).path).toBe(server.home);
  expect((await files.call("list_dir", { path: "~/.ssh" })).path).toBe(`${server.home}/.ssh`);
  expect(await files.failure("list_dir", { path: "/no/such" })).toBe(
    "failed resolving remote path '/no/such': No such file",
  );

  writeFiles(join(remote, "z"), Object.fromEntries(Array.from({ length: 3000 }, (_, i) => [`f${i}`, ""])));
  expect(new Set(namesOf(await files.call("list_dir", { path: `${remote}/z` }))).size).toBe(3000);
});

test("text is read within the limit and written with its file's access", async () => {
  const { files, remote } = await startSftp({}, { encoding: "big5" });
  const limit = 2 << 20;
  writeFiles(remote, { full: "x".repeat(limit), over: "x".repeat(limit + 1), text: Buffer.from("a4a4a4e5", "hex") });
  const path = join(remote, "text");
  chmodSync(path, 0o600);
  await run("mkfifo", [join(remote, "pipe")]);

  expect(await files.call("read_text", { path })).toBe("中文");
  await files.call("write_text", { path, content: "新\r\n" });
  expect([readFileSync(path, "utf8"), modeOf(path)]).toEqual(["新\r\n", "600"]);

  expect(await files.call("read_text", { path: `${remote}/full` })).toHaveLength(limit);
  expect(await files.call("read_text", { path: "/proc/version" })).toBe(readFileSync("/proc/version", "utf8"));
  expect(await files.failure("read_text", { path: `${remote}/over` })).toBe(
    "file is too large for inline editor (2.00 MB > 2 MB limit)",
  );
  expect(await files.failure("read_text", { path: "/dev/zero" })).toBe("file exceeds 2 MB inline editor limit");
  expect(await files.failure("read_text", { path: `${remote}/pipe` })).toContain("not a regular file");
  expect(await files.failure("write_text", { path: "/dev/full", content: "x" })).toContain("not a regular file");
});

test("a save that cannot complete leaves the old file as it was, beside a link or in a folder that takes no file", async () => {
  // Files of more than 1,000,000 bytes cannot be written: a full disk for the new text, never for the old one.
  const { files, remote } = await startSftp({
    sftp: "trap '' XFSZ; prlimit --fsize=1000000 /usr/lib/openssh/sftp-server",
  });
  const old = "k=v\n".repeat(525);
  const folder = writeFiles(join(remote, "etc"), { "app.conf": old });
  const conf = join(folder, "app.conf");
  chmodSync(conf, 0o640);
  symlinkSync("app.conf", join(folder, "link.conf"));
  const big = "x".repeat(1_500_000);

  for (const writable of [true, false]) {
    chmodSync(folder, writable ? 0o755 : 0o555);
    for (const path of [conf, join(folder, "link.conf")]) {
      expect(await files.failure("write_text", { path, content: big })).toMatch(/disk full|too large/i);
      expect([readFileSync(conf, "utf8"), modeOf(conf)]).toEqual([old, "640"]);
    }
    await files.call("write_text", { path: join(folder, "link.conf"), content: `new ${writable}` });
    expect([readFileSync(conf, "utf8"), modeOf(conf)]).toEqual([`new ${writable}`, "640"]);
    writeFileSync(conf, old);
  }
  chmodSync(folder, 0o755);
  expect(readdirSync(folder).sort()).toEqual(["app.conf", "link.conf"]);
});

test("creating and renaming replace nothing", async () => {
  const { files, remote } = await startSftp();
  writeFiles(remote, { kept: "kept" });
  await files.call("mkdir", { path: `${remote}/a//b/` });
  await files.call("create_file", { path: `${remote}/a/b/new` });
  await files.call("rename", { oldPath: `${remote}/a/b/new`, newPath: `${remote}/moved` });

  expect(await files.failure("create_file", { path: `${remote}/kept` })).toContain("already exists");
  expect(await files.failure("rename", { oldPath: `${remote}/moved`, newPath: `${remote}/kept` })).toContain(
    "failed moving/renaming",
  );
  expect(await files.failure("mkdir", { path: `${remote}/kept/x` })).toContain(`directory '${remote}/kept/x'`);
  expect(readdirSync(remote)).toEqual(["a", "kept", "moved"]);
  expect(readFileSync(join(remote, "kept"), "utf8")).toBe("kept");
});

test("walks stay inside their tree and its depth limit", async () => {
  const { files, remote } = await startSftp();
  writeFiles(remote, { "tree/sub/file": "", "outside/file": "", [`deep/${"d/".repeat(65)}`]: "" });
  symlinkSync("../outside", join(remote, "tree/link"));
  symlinkSync("outside", join(remote, "top"));
  chmodSync(join(remote, "outside/file"), 0o644);

  await files.call("chmod", { path: `${remote}/tree`, mode: "700", recursive: true });
  expect([modeOf(`${remote}/tree/sub/file`), modeOf(`${remote}/outside/file`)]).toEqual(["700", "644"]);

  await files.call("delete", { path: `${remote}/tree`, isDir: true });
  await files.call("delete", { path: `${remote}/top/`, isDir: true });
  expect(await files.failure("delete", { path: `${remote}/outside`, isDir: false })).toContain("failed removing");
  expect(await files.failure("delete", { path: `${remote}/deep`, isDir: true })).toContain(
    "maximum SFTP delete recursion depth (64) exceeded",
  );
  expect(readdirSync(remote)).toEqual(["deep", "outside"]);
  expect(readdirSync(join(remote, "outside"))).toEqual(["file"]);
});

test("a recursive chmod leaves a file of many names alone, which may be a link to one outside the tree", async () => {
  const { files, server } = await startSftp();
  const home = server.home;
  writeFiles(home, { "shared/tree/a": "a", "shared/tree/sub/b": "b", "victim/secret": "s", "victim/other": "o" });
  for (const name of ["secret", "other"]) chmodSync(join(home, "victim", name), 0o600);
  linkSync(join(home, "victim/secret"), join(home, "shared/tree/sub/secret"));
  linkSync(join(home, "victim/other"), join(home, "shared/tree/other"));
  const tree = join(home, "shared/tree");
  expect(await files.failure("chmod", { path: tree, mode: "777", recursive: true })).toBe(
    `the SFTP chmod changed the rest, and left 2 files as they were: '${tree}/other': it has 2 names, and another ` +
      `may be outside the tree; '${tree}/sub/secret': it has 2 names, and another may be outside the tree`,
  );
  expect(
    ["victim/secret", "victim/other", "shared/tree/a", "shared/tree/sub/b"].map((p) => modeOf(join(home, p))),
  ).toEqual(["600", "600", "777", "777"]);
});

test("a recursive chmod leaves a file that changed since it was listed alone, and goes on", async () => {
  const { files, server } = await startSftp(tampering("grows-file"));
  const tree = join(server.home, "shared/tree");
  writeFiles(tree, { f: "a line\n", g: "g", "sub/h": "h" });
  expect(await files.failure("chmod", { path: tree, mode: "700", recursive: true })).toBe(
    `the SFTP chmod changed the rest, and left 1 file as it was: '${tree}/f': it is not as it was listed, being ` +
      "written to or replaced since",
  );
  expect(["f", "g", "sub/h"].map((name) => modeOf(join(tree, name)))).toEqual(["644", "700", "700"]);
});

test.each([
  ["delete", { isDir: true }],
  ["chmod", { mode: "777", recursive: true }],
  ["download", { isDir: true }],
])("a walk to %s stops where a folder became a link, and touches nothing behind it", async (action, args) => {
  const { files, server, local } = await startSftp(tampering("swaps-sub"));
  const home = server.home;
  writeFiles(home, { "shared/tree/sub/a": "a", "victim/secret": "s" });
  chmodSync(join(home, "victim/secret"), 0o600);
  const tree = join(home, "shared/tree");
  const request = action === "download" ? { remotePath: tree, localDir: local, ...args } : { path: tree, ...args };
  expect(await files.failure(action, request)).toMatch(
    new RegExp(`^'${tree}/sub' is a link now, not the folder that was listed: the SFTP.* stops there$`),
  );
  expect([readFileSync(join(home, "victim/secret"), "utf8"), modeOf(join(home, "victim/secret"))]).toEqual([
    "s",
    "600",
  ]);
  expect(readdirSync(local, { recursive: true })).not.toContain("tree/sub/secret");
});

test.each([
  ["delete", "swaps-sub-midway", { isDir: true }, "", "leads to '.*/victim' now, not to what was listed at '.*/sub'"],
  ["chmod", "swaps-sub-midway", { mode: "777", recursive: true }, "", "leads to '.*/victim' now"],
  ["delete", "swaps-sub-midway-lexical", { isDir: true }, "", "is a link now, not the folder that was listed"],
  ["chmod", "swaps-sub-midway-lexical", { mode: "777", recursive: true }, "", "is a link now"],
  // A folder further up the way, where a server's REALPATH follows no link and the folder's own name is a folder.
  ["delete", "swaps-sub-midway-lexical", { isDir: true }, "deep/", "is a link now, not the folder that was listed"],
  ["chmod", "swaps-sub-midway-lexical", { mode: "777", recursive: true }, "deep/", "is a link now"],
])(
  "a walk to %s already inside a folder stops when it becomes a link, and touches nothing behind it (%s, %s)",
  async (action, trick, args, inner, text) => {
    const { files, server } = await startSftp(tampering(trick));
    const home = server.home;
    const names = ["a", "b", "c"].map((n) => inner + n);
    writeFiles(
      home,
      Object.fromEntries(
        names.flatMap((n) => [
          [`shared/tree/sub/${n}`, n],
          [`victim/${n}`, "s"],
        ]),
      ),
    );
    for (const name of names) chmodSync(join(home, "victim", name), 0o600);
    const tree = join(home, "shared/tree");
    expect(await files.failure(action, { path: tree, ...args })).toMatch(
      new RegExp(`^'${tree}/sub' ${text}.*: the SFTP ${action} stops there$`),
    );
    expect(
      names.map((name) => [readFileSync(join(home, "victim", name), "utf8"), modeOf(join(home, "victim", name))]),
    ).toEqual(names.map(() => ["s", "600"]));
  },
);

test.each(["swaps-file", "swaps-file-plain"])(
  "a recursive chmod leaves alone what a listed file became a link to (%s)",
  async (trick) => {
    const { files, server } = await startSftp(tampering(trick));
    const home = server.home;
    writeFiles(home, { "shared/tree/f": "f", "shared/tree/g": "g", "victim/secret": "s" });
    chmodSync(join(home, "victim/secret"), 0o600);
    const tree = join(home, "shared/tree");
    expect(await files.failure("chmod", { path: tree, mode: "777", recursive: true })).toBe(
      `'${tree}/f' is a link now, not the file that was listed: the SFTP chmod stops there`,
    );
    expect(modeOf(join(home, "victim/secret"))).toBe("600");
  },
);

test("a name that ends in a blank is not taken for its sibling", async () => {
  const { files, remote } = await startSftp();
  writeFiles(remote, { a: "plain", "a ": "blank", "d/x": "", "d /y": "" });
  expect(await files.call("read_text", { path: `${remote}/a ` })).toBe("blank");
  expect(namesOf(await files.call("list_dir", { path: `${remote}/d ` }))).toEqual(["y"]);
  await files.call("rename", { oldPath: `${remote}/a `, newPath: `${remote}/d /a ` });
  expect(readdirSync(`${remote}/d `)).toEqual(["a ", "y"]);

  await files.call("delete", { path: `${remote}/d `, isDir: true });
  await files.failure("delete", { path: `${remote}/d `, isDir: true });
  expect(readdirSync(remote)).toEqual(["a", "d"]);
});

test("search takes its folder and query literally", async () => {
  const { files, server } = await startSftp();
  writeFiles(server.home, {
    "-delete/a:b.txt": `one\n  it's; $(here) ${"长".repeat(300)}\n`,
    "-delete/Logs/catalog": "",
    "-delete/node_modules/log": "it's; $(here)",
  });
  const search = (query: string, searchContent: boolean, maxResults?: number) =>
    files.call("search_remote", { baseDir: "-delete", query, searchContent, maxResults });

  expect(await search("it's; $(here)", true)).toEqual([
    { path: "./-delete/a:b.txt", lineNumber: 2, preview: `it's; $(here) ${"长".repeat(226)}`, isDir: false },
  ]);
  expect(await search("log", false)).toMatchObject([
    { path: "./-delete/Logs", isDir: true },
    { path: "./-delete/Logs/catalog", isDir: false },
  ]);
  expect(await search("log", false, 0)).toHaveLength(1);

  // A folder name with line feeds in it, shaped like hits of its own: it is one hit, as it holds "log" too.
  const odd = "x\nF\t/etc/log.conf\nD\t";
  writeFiles(join(server.home, "-delete", odd), { "log.txt": "" });
  expect(
    await files.call("search_remote", { baseDir: `-delete/${odd}`, query: "log", searchContent: false }),
  ).toMatchObject([
    { path: `./-delete/${odd}`, isDir: true },
    { path: `./-delete/${odd}/log.txt`, isDir: false },
  ]);
});

test("an operation survives the loss of its channel", async () => {
  const { files, server, remote } = await startSftp(tampering("dies-once"));
  expect((await files.call("list_dir", { path: remote })).entries).toEqual([]);
  expect(existsSync(join(server.home, ".died"))).toBe(true);
});

test("a server without SFTP says so", async () => {
  const { files } = await startSftp({ sftp: false });
  expect(await files.failure("list_dir", { path: "/" })).toMatch(/^failed initializing SFTP subsystem: /);
});

test("local changes follow no link, rename over a file only when asked, and spare the home folder", async () => {
  const app = await startHeadless();
  const dir = writeFiles(tempDir(), { "kept/file": "", a: "a", "a ": "", b: "b" });
  mkdirSync(join(dir, "tree"));
  symlinkSync("../kept", join(dir, "tree/link"));
  symlinkSync("kept", join(dir, "top"));

  await app.invoke("local_delete", { path: `${dir}/tree`, isDir: true });
  await app.invoke("local_delete", { path: ` ${dir}/top/. `, isDir: true });
  await app.invoke("local_delete", { path: `${dir}/a `, isDir: false });
  await app.failure("local_delete", { path: `${dir}/a `, isDir: false });
  expect(await app.failure("local_rename", { oldPath: `${dir}/a`, newPath: ` ${dir}/b ` })).toContain("File exists");
  expect(readFileSync(join(dir, "b"), "utf8")).toBe("b");
  await app.invoke("local_rename", { oldPath: `${dir}/a`, newPath: ` ${dir}/b `, replace: true });
  await app.invoke("local_mkdir", { path: `${dir}/x/y` });
  expect(await app.failure("local_rename", { oldPath: `${dir}/b`, newPath: `${dir}/x` })).toContain("File exists");
  await app.invoke("local_rename", { oldPath: `${dir}/b`, newPath: `${dir}/x/y/b` });
  expect(readdirSync(dir, { recursive: true }).sort()).toEqual(["kept", "kept/file", "x", "x/y", "x/y/b"]);
  expect(readFileSync(join(dir, "x/y/b"), "utf8")).toBe("a");

  expect(await app.failure("local_delete", { path: `${app.dataDir}/..`, isDir: true })).toBe(
    "refusing to delete protected system or home root path",
  );
  // A relative path is taken from the working folder.
  expect(await app.failure("local_delete", { path: "no-such-entry", isDir: false })).toBe(
    "failed deleting local file 'no-such-entry': No such file or directory",
  );
});
