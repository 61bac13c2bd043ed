// An SFTP subsystem for sshd: OpenSSH's server behind a filter that misbehaves in the way the first argument names.
import { execFileSync, spawn } from "node:child_process";
import { appendFileSync, existsSync, lstatSync, renameSync, statSync, symlinkSync, writeFileSync } from "node:fs";
import { posix } from "node:path";

const [VERSION, OPEN, CLOSE, WRITE, READ, OPENDIR, READDIR, REALPATH, RENAME, EXTENDED] = [
  2, 3, 4, 6, 5, 11, 12, 16, 18, 200,
];
const [STATUS, HANDLE, DATA, NAME, ATTRS] = [101, 102, 103, 104, 105];
const [SETSTAT, FSETSTAT, REMOVE, MKDIR] = [9, 10, 13, 14];
const CREATE = 0x08;
const EOF = 1;

const u32 = (number) => Buffer.from(Uint32Array.of(number).buffer).reverse();
const text = (value) => Buffer.concat([u32(Buffer.byteLength(value)), Buffer.from(value)]);
const packet = (type, id, ...fields) => text(Buffer.concat([Buffer.of(type), u32(id), ...fields]));
const refuse = (id) => packet(STATUS, id, u32(4), text("Failure"), text(""));
const regularFile = (name) => Buffer.concat([text(name), text(""), u32(4), u32(0o100644)]);
const withoutExtensions = ({ type }) => type === VERSION && packet(VERSION, 3);
const isListing = ({ type, asked }) => type === NAME && asked === READDIR;
const ok = (id) => packet(STATUS, id, u32(0), text(""), text(""));

/** A rename out of a partial file, plain or atomic. */
function renamesPartial({ type, body }) {
  const extension = type === EXTENDED && firstText(body);
  const from = type === RENAME ? firstText(body) : extension === "posix-rename@openssh.com" && nextText(body);
  return typeof from === "string" && from.endsWith(".tessaron.part");
}

/** Once a listing names "f", makes ~/shared/tree/f a link to ~/victim/secret. */
function swapFile({ type, asked, whole }) {
  const file = `${process.env.HOME}/shared/tree/f`;
  if (type === NAME && asked === READDIR && whole.includes("f") && lstatSync(file).isFile()) {
    renameSync(file, `${file}.old`);
    symlinkSync(`${process.env.HOME}/victim/secret`, file);
  }
  return false;
}

/** Once a listing names "f", puts a named pipe with no writer at ~/shared/tree/f, where the file was. */
function pipeAtFile({ type, asked, whole }) {
  const file = `${process.env.HOME}/shared/tree/f`;
  if (type === NAME && asked === READDIR && whole.includes("f") && lstatSync(file).isFile()) {
    renameSync(file, `${file}.old`);
    execFileSync("mkfifo", [file]);
  }
  return false;
}

/** Answers REALPATH with the absolute path tidied, as a server that resolves no link would. */
function tidiedRealpath({ type, id, body }) {
  if (type !== REALPATH) return false;
  const path = posix.resolve(process.env.HOME, firstText(body) || ".");
  return packet(NAME, id, u32(1), regularFile(path));
}

/** Puts a link to ~/victim where the folder is, once. */
function swapFolder(folder) {
  if (!existsSync(folder) || !lstatSync(folder).isDirectory()) return;
  renameSync(folder, `${folder}.old`);
  symlinkSync(`${process.env.HOME}/victim`, folder);
}

/** Names that lead elsewhere, say nothing, repeat, or would write to a terminal; the last are plain. */
const HOSTILE_NAMES = [
  "\x1b]0;owned\x07/x",
  "a/b",
  ".",
  "..",
  "",
  "a\0b",
  "\x1b[2J",
  "\xe2\x80\xaeexe.txt",
  "dup",
  "dup",
];

let writes = 0;
const held = [];

/** The first field of most requests: a path, or a handle. */
const firstText = (body) => (body.length >= 4 ? body.subarray(4, 4 + body.readUInt32BE(0)).toString("latin1") : "");

/** The second field, when the first is a text. */
const nextText = (body) => firstText(body.subarray(4 + body.readUInt32BE(0)));

/** A folder named "entries-N" lists as N files, made up here, a hundred to a reply. */
const made = new Map();
const counts = new Map();
const madeName = (index) => `file-${String(index).padStart(7, "0")}.log`;
const madeEntry = (name) =>
  Buffer.concat([
    text(name),
    text(`-rw-r--r--    1 ops      ops             0 Jan  1 00:00 ${name}`),
    u32(4),
    u32(0o100644),
  ]);
function listMadeUp({ type, id, body }) {
  const count = type === OPENDIR && /\/entries-(\d+)$/.exec(firstText(body))?.[1];
  if (count) {
    const handle = `made-${id}`;
    made.set(handle, 0);
    counts.set(handle, Number(count));
    return packet(HANDLE, id, text(handle));
  }
  const handle = firstText(body);
  if (!made.has(handle)) return false;
  if (type === CLOSE) {
    made.delete(handle);
    return packet(STATUS, id, u32(0), text(""), text(""));
  }
  const start = made.get(handle);
  const total = counts.get(handle);
  if (start >= total) return packet(STATUS, id, u32(EOF), text("End of file"), text(""));
  const size = Math.min(100, total - start);
  made.set(handle, start + size);
  const entries = Array.from({ length: size }, (_, i) => madeEntry(madeName(start + i)));
  return packet(NAME, id, u32(size), ...entries);
}

/** A folder named "endless" holds 200 folders, and so does each of them, without end. */
const endless = new Map();
function listEndless({ type, id, body }) {
  if (type === OPENDIR && firstText(body).includes("/endless")) {
    endless.set(`endless-${id}`, false);
    return packet(HANDLE, id, text(`endless-${id}`));
  }
  const handle = firstText(body);
  if (!endless.has(handle)) return false;
  if (type === CLOSE) return endless.delete(handle) && ok(id);
  if (endless.get(handle)) return packet(STATUS, id, u32(EOF), text("End of file"), text(""));
  endless.set(handle, true);
  const folder = (name) => Buffer.concat([text(name), text(name), u32(4), u32(0o40755)]);
  return packet(NAME, id, u32(200), ...Array.from({ length: 200 }, (_, i) => folder(`d${i}`)));
}

/** Requests that name a path with "silent" in it get no answer; with "late", one long after the client gave up. */
function answerSlowly({ body, whole }) {
  const path = firstText(body);
  if (path.includes("silent")) return Buffer.alloc(0);
  if (!path.includes("late")) return false;
  setTimeout(() => server.stdin.write(whole), Number(process.env.SFTP_LATE_MS ?? 2000));
  return Buffer.alloc(0);
}

// `request` may answer in the server's place, `reply` may replace the server's answer.
const tricks = {
  plain: { reply: withoutExtensions },
  "escaping-name": { reply: (p) => isListing(p) && packet(NAME, p.id, u32(1), regularFile("../escaped")) },
  "hostile-names": {
    reply: (p) =>
      isListing(p) &&
      packet(
        NAME,
        p.id,
        u32(HOSTILE_NAMES.length),
        ...HOSTILE_NAMES.map((name) => regularFile(Buffer.from(name, "latin1"))),
      ),
  },
  "odd-home": {
    request: ({ type, id, body }) =>
      type === REALPATH && firstText(body) === "." && packet(NAME, id, u32(1), regularFile("/tmp/../tmp")),
  },
  "refused-limits": {
    request: ({ type, id, body }) => type === EXTENDED && firstText(body) === "limits@openssh.com" && refuse(id),
  },
  "screen-name": { reply: (p) => isListing(p) && packet(NAME, p.id, u32(1), regularFile("\x1b[2Jx")) },
  "lying-count": { reply: (p) => isListing(p) && packet(NAME, p.id, u32(0xffffffff), regularFile("a")) },
  "endless-listing": {
    request: ({ type, id }) => type === READDIR && packet(NAME, id, u32(1), regularFile("x".repeat(1e6))),
  },
  "huge-packet": { reply: ({ type }) => type === DATA && u32(0xfffffff0) },
  "lying-length": { reply: ({ type, id }) => type === DATA && packet(DATA, id, u32(0x7fffffff)) },
  "too-much-data": { reply: ({ type, id }) => type === DATA && packet(DATA, id, text(Buffer.alloc(500_000))) },
  "no-data": { reply: ({ type, id }) => type === DATA && packet(DATA, id, text("")) },
  "twice-answered": { reply: ({ type, whole }) => type === DATA && Buffer.concat([whole, whole]) },
  "wrong-type": { reply: ({ type, id }) => type === DATA && packet(HANDLE, id, text("h")) },
  "huge-handle": {
    reply: ({ type, id, asked }) =>
      type === HANDLE && asked === OPEN && packet(HANDLE, id, text(Buffer.alloc(1 << 20, 65))),
  },
  // Every flag, the unknown ones too, and then ten million extended attributes that are not there.
  "odd-attrs": {
    reply: ({ type, id }) => type === ATTRS && packet(ATTRS, id, u32(0xffffffff), Buffer.alloc(28), u32(1e7)),
  },
  "huge-size": { reply: ({ type, id }) => type === ATTRS && packet(ATTRS, id, u32(1), Buffer.alloc(8, 0xff)) },
  "later-version": { reply: ({ type }) => type === VERSION && packet(VERSION, 6) },
  "no-version": { reply: ({ type }) => type === VERSION && packet(STATUS, 0, u32(4), text("\x1b[2Jno"), text("")) },
  "many-extensions": {
    reply: ({ type }) =>
      type === VERSION &&
      packet(
        VERSION,
        3,
        ...Array.from({ length: 4000 }, (_, i) => Buffer.concat([text(`x${i}\x1b[2J@`), text("\0".repeat(40))])),
      ),
  },
  "unknown-id": { reply: ({ type, id }) => type === DATA && packet(DATA, id + 1e6, text("x")) },
  "short-reads": {
    reply: ({ type, id, body }) => type === DATA && packet(DATA, id, text(body.subarray(4, 4 + 7001))),
  },
  "reversed-replies": {
    reply({ asked, whole }) {
      if (asked !== READ && asked !== WRITE) return false;
      if (held.unshift(whole) === 1) setTimeout(() => process.stdout.write(Buffer.concat(held.splice(0))), 5);
      return Buffer.alloc(0);
    },
  },
  "made-up-entries": { request: listMadeUp },
  "endless-tree": { request: listEndless },
  unanswered: { request: answerSlowly },
  "unstored-writes": { request: ({ type, id }) => type === WRITE && ok(id) },
  // Every write is stored as zeros of its length.
  "zeroed-writes": {
    request({ type, whole }) {
      if (type !== WRITE) return false;
      const zeroed = Buffer.from(whole);
      zeroed.fill(0, 9 + 4 + zeroed.readUInt32BE(9) + 8 + 4);
      server.stdin.write(zeroed);
      return Buffer.alloc(0);
    },
  },
  "refused-rename": { request: (p) => renamesPartial(p) && refuse(p.id) },
  "refused-plain-rename": { reply: withoutExtensions, request: (p) => renamesPartial(p) && refuse(p.id) },
  // The rename of the uploaded file is answered ok and not made.
  "ignored-rename": { request: (p) => renamesPartial(p) && ok(p.id) },
  "ignored-plain-rename": { reply: withoutExtensions, request: (p) => renamesPartial(p) && ok(p.id) },
  // Every size is 10 GiB, and every read past the first 1000 bytes finds the end.
  "short-file": {
    request({ type, id, body }) {
      if (type !== READ) return false;
      const offset = Number(body.readBigUInt64BE(4 + body.readUInt32BE(0)));
      return offset >= 1000 && packet(STATUS, id, u32(EOF), text("End of file"), text(""));
    },
    reply: ({ type, id, body }) =>
      type === ATTRS &&
      body.readUInt32BE(0) & 1 &&
      packet(
        ATTRS,
        id,
        body.subarray(0, 4),
        Buffer.from(BigUint64Array.of(10n << 30n).buffer).reverse(),
        body.subarray(12),
      ),
  },
  // The tenth write is acknowledged and never made: the file keeps a hole of zeros there.
  "drops-a-write": { request: ({ type, id }) => type === WRITE && ++writes === 10 && ok(id) },
  // Every size is half the real one, so that reads go on past it.
  "halved-size": {
    reply: ({ type, id, body }) =>
      type === ATTRS &&
      body.readUInt32BE(0) & 1 &&
      packet(
        ATTRS,
        id,
        body.subarray(0, 4),
        Buffer.from(BigUint64Array.of(body.readBigUInt64BE(4) / 2n).buffer).reverse(),
        body.subarray(12),
      ),
  },
  // Each request that may create a file or folder is noted in ~/.creations, with the permissions it asks for.
  "logs-creations": {
    request({ type, body }) {
      if (type !== OPEN && type !== MKDIR) return false;
      const path = firstText(body);
      let rest = body.subarray(4 + body.readUInt32BE(0));
      if (type === OPEN) {
        if (!(rest.readUInt32BE(0) & CREATE)) return false;
        rest = rest.subarray(4);
      }
      const flags = rest.readUInt32BE(0);
      const at = 4 + (flags & 1 ? 8 : 0) + (flags & 2 ? 8 : 0);
      const mode = flags & 4 ? rest.readUInt32BE(at) : null;
      appendFileSync(
        `${process.env.HOME}/.creations`,
        `${JSON.stringify({ type: type === OPEN ? "open" : "mkdir", path, mode })}\n`,
      );
      return false;
    },
  },
  // Once a listing names "sub", the folder ~/shared/tree/sub becomes a link to ~/victim, as another account could make
  // it in a folder that both may write to.
  "swaps-sub": {
    reply({ type, asked, whole }) {
      const sub = `${process.env.HOME}/shared/tree/sub`;
      if (type === NAME && asked === READDIR && whole.includes("sub") && lstatSync(sub).isDirectory()) {
        renameSync(sub, `${sub}.old`);
        symlinkSync(`${process.env.HOME}/victim`, sub);
      }
      return false;
    },
  },
  // As soon as the first change inside ~/shared/tree/sub is answered, sub becomes a link to ~/victim: another account
  // waiting for the walk to touch the folder.
  "swaps-sub-midway": {
    reply({ asked, path }) {
      const changes = asked === REMOVE || asked === SETSTAT || asked === FSETSTAT || asked === EXTENDED;
      if (changes && path?.includes("/shared/tree/sub/")) swapFolder(`${process.env.HOME}/shared/tree/sub`);
      return false;
    },
  },
  // The same on a server whose REALPATH only tidies the text of a path, as some do: it follows no link.
  "swaps-sub-midway-lexical": {
    request: tidiedRealpath,
    reply: (p) => tricks["swaps-sub-midway"].reply(p),
  },
  "swaps-file-lexical": { request: tidiedRealpath, reply: swapFile },
  // The moment a file inside a folder named sub is opened, the folder becomes a link to ~/victim: the open itself
  // goes through it.
  "swaps-sub-at-open": {
    request({ type, body }) {
      const path = firstText(body);
      if (type === OPEN && path.includes("/sub/")) swapFolder(path.slice(0, path.lastIndexOf("/sub/") + 4));
      return false;
    },
  },
  // The same on a server whose REALPATH follows no link.
  "swaps-sub-at-open-lexical": {
    request: (p) => tidiedRealpath(p) || tricks["swaps-sub-at-open"].request(p),
  },
  // Resolves the path of a folder only, as some servers do.
  "realpath-folders-only": {
    request({ type, id, body }) {
      if (type !== REALPATH) return false;
      const path = posix.resolve(process.env.HOME, firstText(body) || ".");
      return existsSync(path) && !statSync(path).isDirectory() && refuse(id);
    },
  },
  // Once a listing names "f", the file ~/shared/tree/f becomes a link to ~/victim/secret.
  "swaps-file": { reply: swapFile },
  // OpenSSH's server then waits in the open of the pipe, and answers nothing more on the channel.
  "pipe-at-file": { reply: pipeAtFile },
  // Once a listing names "f", ~/shared/tree/f grows by a line, as a log that is being written to.
  "grows-file": {
    reply({ type, asked, whole }) {
      if (type === NAME && asked === READDIR && whole.includes("f")) {
        appendFileSync(`${process.env.HOME}/shared/tree/f`, "another line\n");
      }
      return false;
    },
  },
  "swaps-file-plain": { reply: (p) => swapFile(p) || withoutExtensions(p) },
  "refuses-third-write": { request: ({ type, id }) => type === WRITE && ++writes === 3 && refuse(id) },
  "dies-once": {
    request({ type }) {
      if (type !== OPENDIR || existsSync(`${process.env.HOME}/.died`)) return false;
      writeFileSync(`${process.env.HOME}/.died`, "");
      process.exit();
    },
  },
};

function onPackets(stream, handle) {
  let rest = Buffer.alloc(0);
  stream.on("data", (chunk) => {
    rest = Buffer.concat([rest, chunk]);
    while (rest.length >= 4 && rest.length >= 4 + rest.readUInt32BE()) {
      const whole = rest.subarray(0, 4 + rest.readUInt32BE());
      rest = rest.subarray(whole.length);
      handle({ type: whole[4], id: whole.readUInt32BE(5), body: whole.subarray(9), whole });
    }
  });
}

const trick = tricks[process.argv[2]];
const server = spawn("/usr/lib/openssh/sftp-server", ["-d", process.env.HOME]);
const asked = new Map();
const paths = new Map();
/** The path that each open handle was opened by. */
const handles = new Map();

onPackets(process.stdin, (request) => {
  asked.set(request.id, request.type);
  // The path that a request names: its first text, or after the name of an extension.
  const first = firstText(request.body);
  paths.set(request.id, request.type === EXTENDED ? nextText(request.body) : (handles.get(first) ?? first));
  const answer = trick.request?.(request);
  if (answer) answer.length && process.stdout.write(answer);
  else server.stdin.write(request.whole);
});
onPackets(server.stdout, (reply) => {
  const about = { ...reply, asked: asked.get(reply.id), path: paths.get(reply.id) };
  paths.delete(reply.id);
  if (reply.type === HANDLE) handles.set(firstText(reply.body), about.path);
  process.stdout.write(trick.reply?.(about) || reply.whole);
});
process.stdin.on("end", () => server.stdin.end());
