// An SFTP subsystem for sshd: OpenSSH's server behind a filter that misbehaves in the way the first argument names.
import { spawn } from "node:child_process";
import { existsSync, writeFileSync } from "node:fs";

const [VERSION, WRITE, READ, OPENDIR, READDIR] = [2, 6, 5, 11, 12];
const [STATUS, DATA, NAME] = [101, 103, 104];

const u32 = (number) => Buffer.from(Uint32Array.of(number).buffer).reverse();
const text = (value) => Buffer.concat([u32(Buffer.byteLength(value)), Buffer.from(value)]);
const packet = (type, id, ...fields) => text(Buffer.concat([Buffer.of(type), u32(id), ...fields]));
const refuse = (id) => packet(STATUS, id, u32(4), text("Failure"), text(""));
const regularFile = (name) => Buffer.concat([text(name), text(""), u32(4), u32(0o100644)]);
const withoutExtensions = ({ type }) => type === VERSION && packet(VERSION, 3);
const isListing = ({ type, asked }) => type === NAME && asked === READDIR;

let writes = 0;
const held = [];

// `request` may answer in the server's place, `reply` may replace the server's answer.
const tricks = {
  plain: { reply: withoutExtensions },
  "escaping-name": { reply: (p) => isListing(p) && packet(NAME, p.id, u32(1), regularFile("../escaped")) },
  "lying-count": { reply: (p) => isListing(p) && packet(NAME, p.id, u32(0xffffffff), regularFile("a")) },
  "endless-listing": {
    request: ({ type, id }) => type === READDIR && packet(NAME, id, u32(1), regularFile("x".repeat(1e6))),
  },
  "huge-packet": { reply: ({ type }) => type === DATA && u32(0xfffffff0) },
  "lying-length": { reply: ({ type, id }) => type === DATA && packet(DATA, id, u32(0x7fffffff)) },
  "too-much-data": { reply: ({ type, id }) => type === DATA && packet(DATA, id, text(Buffer.alloc(500_000))) },
  "no-data": { reply: ({ type, id }) => type === DATA && packet(DATA, id, text("")) },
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

onPackets(process.stdin, (request) => {
  asked.set(request.id, request.type);
  const answer = trick.request?.(request);
  if (answer) process.stdout.write(answer);
  else server.stdin.write(request.whole);
});
onPackets(server.stdout, (reply) => {
  process.stdout.write(trick.reply?.({ ...reply, asked: asked.get(reply.id) }) || reply.whole);
});
process.stdin.on("end", () => server.stdin.end());
