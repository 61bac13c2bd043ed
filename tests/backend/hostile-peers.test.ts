import { createServer, type Socket } from "node:net";
import { expect, test } from "vitest";
import { listen, startHeadless, startSshd, startTamperingSsh, waitFor } from "../support";
import { Agent, enableMcp } from "../support/mcp";

const quick = (port: number, fields = {}) => ({
  req: { host: "127.0.0.1", port, username: "me", authType: "password", password: "x", ...fields },
});

/** Each connection is handed to `serve`, which may say nothing at all. */
const serving = (serve: (socket: Socket) => void) =>
  listen(createServer((socket) => serve(socket.on("error", () => {}))));

test("a server that is silent, or talks without end before its version line, is cut short", async () => {
  const app = await startHeadless();
  const silent = await serving((socket) => socket.resume());
  const talker = await serving((socket) => {
    const talk = () => {
      while (socket.writable && socket.write("not yet\r\n")) {}
      if (socket.writable) socket.once("drain", talk);
    };
    talk();
  });
  const started = Date.now();
  const [silence, talk] = await Promise.all([
    app.failure("quick_connect", quick(silent)),
    app.failure("quick_connect", quick(talker)),
  ]);
  expect(silence).toBe(
    `SSH handshake timed out to 127.0.0.1:${silent}: no SSH version line and key exchange within 20 s`,
  );
  expect(talk).toBe(
    `SSH handshake with 127.0.0.1:${talker} failed: the server sent more than 1024 lines before its SSH version line`,
  );
  expect(Date.now() - started).toBeLessThan(30_000);
}, 40_000);

/** An SSH packet before the keys are agreed: in the clear and without a MAC. */
function clearPacket(payload: Buffer) {
  let padding = 8 - ((5 + payload.length) % 8);
  if (padding < 4) padding += 8;
  const length = Buffer.alloc(5);
  length.writeUInt32BE(1 + payload.length + padding);
  length[4] = padding;
  return Buffer.concat([length, payload, Buffer.alloc(padding)]);
}
const sshText = (value: string | Buffer) => {
  const bytes = Buffer.from(value);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(bytes.length);
  return Buffer.concat([length, bytes]);
};
const KEXINIT = clearPacket(
  Buffer.concat([
    Buffer.of(20),
    Buffer.alloc(16),
    ...["curve25519-sha256", "ssh-ed25519", "aes128-ctr", "aes128-ctr", "hmac-sha2-256", "hmac-sha2-256"].map(sshText),
    ...["none", "none", "", ""].map(sshText),
    Buffer.alloc(5),
  ]),
);
const IGNORE = clearPacket(Buffer.concat([Buffer.of(2), sshText("x".repeat(1000))]));

test("a server that stalls or talks without end after its version line is cut short", async () => {
  const app = await startHeadless();
  const flood = (socket: Socket, chunk: Buffer) => {
    // A turn between writes keeps the other servers of this process answering.
    const more = () => {
      if (socket.writable && socket.write(chunk)) setImmediate(more);
      else if (socket.writable) socket.once("drain", more);
    };
    more();
  };
  const version = "SSH-2.0-Hostile\r\n";
  const disconnect = clearPacket(
    Buffer.concat([Buffer.of(1), Buffer.alloc(4), sshText("\x1b[2J\x1b]0;owned\x07\u202e"), sshText("")]),
  );
  const timedOut = "SSH handshake timed out to {}: no SSH version line and key exchange within 20 s";
  const cases: [(socket: Socket) => void, string][] = [
    [(socket) => socket.write(Buffer.concat([Buffer.from(version), KEXINIT])), timedOut],
    [(socket) => socket.write(version) && flood(socket, Buffer.concat(Array(64).fill(IGNORE))), timedOut],
    [
      (socket) => socket.write(Buffer.concat([Buffer.from(version), Buffer.from("ffffffff00000000", "hex")])),
      "SSH handshake with {} failed: read_packet(): Packet len too high(4294967295 ffffffff)",
    ],
    [
      (socket) => flood(socket, Buffer.from("SSH-2.0-".padEnd(65536, "x"))),
      "SSH handshake with {} failed: Receiving banner: too large banner",
    ],
    [(socket) => socket.end(version), "SSH handshake with {} failed: the server closed the connection"],
  ];
  const ports = await Promise.all(cases.map(([serve]) => serving((socket) => serve(socket.resume()))));
  const started = Date.now();
  const failures = await Promise.all(ports.map((port) => app.failure("quick_connect", quick(port))));
  expect(Date.now() - started).toBeLessThan(30_000);
  expect(failures).toEqual(cases.map(([, text], i) => text.replace("{}", `127.0.0.1:${ports[i]}`)));
  // libssh may report the end of the stream in place of the message that came before it.
  const said = await app.failure(
    "quick_connect",
    quick(await serving((socket) => socket.resume().write(Buffer.concat([Buffer.from(version), disconnect])))),
  );
  expect(said).toMatch(/^SSH handshake with 127\.0\.0\.1:\d+ failed: .+/);
  expect([...said].some((char) => char < " " || char === "\x7f" || char === "\u202e")).toBe(false);
  app.assertRunning();
}, 40_000);

test("what a proxy or server says is shown as printable text, cut short", async () => {
  const app = await startHeadless();
  const proxy = await serving((socket) =>
    socket.once("data", () => socket.end(`HTTP/1.1 403 \0\x01garbage\x1b[2J\u202e${"x".repeat(500)}\r\n\r\n`)),
  );
  const refusal = await app.failure("quick_connect", quick(1, { proxyUrl: `http://127.0.0.1:${proxy}` }));
  expect(refusal).toBe(
    `HTTP CONNECT proxy rejected tunnel: HTTP/1.1 403 \\x00\\x01garbage\\x1b[2J\\u{202e}${"x".repeat(173)}…`,
  );

  const banner = await serving((socket) => socket.resume().end("SSH-1.5-\x1b]0;owned\x07\xff\r\n"));
  const mismatch = await app.failure("quick_connect", quick(banner));
  expect(mismatch).toMatch(/^SSH handshake with 127\.0\.0\.1:\d+ failed: .+/);
  expect([...mismatch].some((char) => char < " " || char === "\x7f")).toBe(false);
});

test("a lost connection closes its panes with the reason, and later calls give it too", async () => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const session = await app.connect(server);
  const pane = await app.openPane(session);
  await pane.run("echo ready");
  server.dropConnections();
  expect(await pane.waitForClose()).toMatch(/^SSH connection lost: .+/);
  const later = await app.failure("exec_remote_command", { sessionId: session.sessionId, command: "true" });
  expect(later).toMatch(new RegExp(`^SSH session not found: ${session.sessionId}: SSH connection lost: .+`));
  await app.invoke("disconnect_session", { sessionId: session.sessionId });
  expect(await app.failure("exec_remote_command", { sessionId: session.sessionId, command: "true" })).toBe(
    `SSH session not found: ${session.sessionId}`,
  );
});

test.each([
  ["plain", "after"],
  ["window-overflow", "after"],
  ["unknown-stream", "after"],
  ["unknown-channel", "after"],
  ["global-flood", "after"],
  ["chatter-flood", "after"],
  ["unasked-channels", "after"],
  ["ignores-window", "the SSH server sent more than a channel's window allows"],
  ["odd-exit-signal", null],
  ["rekey-flood", "after"],
  ["banner", "after"],
])(
  "a server that abuses the connection after login (%s) is ignored or cut off, never obeyed",
  async (trick, outcome) => {
    const app = await startHeadless();
    const session = await app.trusting(async () => app.invoke("quick_connect", quick(await startTamperingSsh(trick))));
    const pane = await app.openPane(session);
    await pane.waitForText("before");
    // A reader that has fallen behind leaves everything that ignores the window with the SSH library.
    await app.invoke("set_pane_flow_paused", { paneId: pane.id, paused: true });
    await pane.write("go");
    const closed = pane.waitForClose();
    if (outcome === "after") await app.invoke("set_pane_flow_paused", { paneId: pane.id, paused: false });
    expect(await Promise.race([pane.waitForText("after").then(() => "after"), closed])).toBe(outcome);
    app.assertRunning();
    if (trick === "ignores-window") {
      const later = await app.failure("exec_remote_command", { sessionId: session.sessionId, command: "true" });
      expect(later).toContain("the SSH server sent more than a channel's window allows");
    } else {
      // Nothing from a channel that the server opened, and nothing of its chatter, reaches the pane.
      expect(pane.text).toMatch(/^before\n(hidden\n)*(after\n)?$/);
    }
  },
);

test("a server that tells how a command ended and keeps its channel open still gives the result, every time", async () => {
  const app = await startHeadless();
  const { sessionId } = await app.trusting(async () =>
    app.invoke("quick_connect", quick(await startTamperingSsh("plain"))),
  );
  for (let i = 0; i < 3; i++) {
    expect(await app.invoke("exec_remote_command", { sessionId, command: "never-closes" })).toMatchObject({
      stdout: "out\n",
      stderr: "err\n",
      exitCode: 3,
    });
  }

  // One that stalls is given up at its limit, with what came, the status too, said.
  const agent = await Agent.overHttp(
    await enableMcp(app, { defaultPolicy: "allow", requireApprovalForHighRisk: false }),
  );
  // This server runs no /bin/sh: the first call says so, and the session's commands then go as written.
  expect(await agent.call("ssh_exec", { session_id: sessionId, command: "never-closes" })).toMatchObject({
    isError: true,
    text: expect.stringContaining("not seen to start in a POSIX shell"),
  });
  // Nothing there can show that the signal stopped it, so it may still run.
  const unsure = "; it could not be confirmed stopped on the server and may still be running there";
  for (const [command, status] of [
    ["status-then-stall", "; exit status 3"],
    ["stall", ""],
  ]) {
    expect(await agent.call("ssh_exec", { session_id: sessionId, command, timeout_sec: 1 })).toMatchObject({
      isError: true,
      text: expect.stringContaining(
        `remote command timed out after 1s${unsure}${status}\nstdout until then:\nout\n\nstderr until then:\nerr\n`,
      ),
    });
  }
});

test("a shell whose server takes no more input is given a bounded amount, and still resizes and closes", async () => {
  const app = await startHeadless();
  const session = await app.trusting(async () =>
    app.invoke("quick_connect", quick(await startTamperingSsh("closed-window"))),
  );
  const pane = await app.openPane(session);
  await pane.waitForText("before");
  await pane.write("go");
  await pane.waitForText("after");
  const piece = "x".repeat(256 * 1024);
  const outcomes: string[] = [];
  for (let i = 0; i < 8; i++) outcomes.push(await pane.write(piece).then(() => "ok", String));
  expect(outcomes.slice(0, 4)).toEqual(Array(4).fill("ok"));
  expect(outcomes.at(-1)).toMatch(/the server has taken no input for 3s; \d+ bytes of it are waiting/);
  // Neither waits for the window.
  await pane.resize(100, 30);
  await pane.close();
  expect(await pane.waitForClose()).toBe(null);
});

test("a server that breaks the transport's rules before the keys are agreed gets a clear error in bounded time", async () => {
  const app = await startHeadless();
  const version = Buffer.from("SSH-2.0-Hostile\r\n");
  const kexinit = (...lists: string[]) =>
    clearPacket(
      Buffer.concat([
        Buffer.of(20),
        Buffer.alloc(16),
        ...[...lists, ...Array(10).fill("none")].slice(0, 10).map(sshText),
        Buffer.alloc(5),
      ]),
    );
  const channelData = clearPacket(Buffer.concat([Buffer.of(94), Buffer.alloc(4), sshText("x")]));
  const failed = (text: string) => `SSH handshake with {} failed: ${text}`;
  const timedOut = "SSH handshake timed out to {}: no SSH version line and key exchange within 20 s";
  // With no algorithm in common the reason is not pinned: when the server's KEXINIT comes in the same read as its
  // version line, the SSH library loses its own reason to the socket it has just closed.
  const cases: [Buffer[], string | RegExp][] = [
    [[kexinit("unheard-of-kex", "ssh-ed25519", "aes128-ctr", "aes128-ctr", "hmac-sha2-256", "hmac-sha2-256")], /.+/],
    [[kexinit("curve25519-sha256", "ssh-ed25519", "aes128-ctr", "aes128-ctr", "no-mac", "no-mac")], /.+/],
    [[kexinit(...Array(10).fill(""))], /.+/],
    [
      [kexinit(Array(20_000).fill("x-kex").join(","))],
      /^kex error : no match for method kex algos: server \[x-kex,.{100,250}…$/,
    ],
    [[Buffer.from("0000000000", "hex")], timedOut],
    [[Buffer.from("0000000d04", "hex"), Buffer.alloc(13)], timedOut],
    [[Buffer.from("0000000cff", "hex"), Buffer.alloc(12)], failed("Invalid padding: 255 (11 left)")],
    [[channelData], failed("Packet filter: rejected packet (type 94)")],
    [Array(5000).fill(clearPacket(Buffer.of(3, 0, 0, 0, 1))), timedOut],
  ];
  const others: [Buffer, string][] = [
    [Buffer.from(`SSH-2.0-${"v".repeat(300)}\r\n`), failed("Receiving banner: too large banner")],
    [
      Buffer.concat([Buffer.from("a\0b\r\n\r\r\r\n"), version, channelData]),
      failed("Packet filter: rejected packet (type 94)"),
    ],
    [Buffer.from("SSH-1.5-old\r\n"), failed("No version of SSH protocol usable (banner: SSH-1.5-old)")],
  ];
  const sent = [...cases.map(([packets]) => Buffer.concat([version, ...packets])), ...others.map(([bytes]) => bytes)];
  const ports = await Promise.all(sent.map((bytes) => serving((socket) => socket.resume().write(bytes))));
  const started = Date.now();
  const failures = await Promise.all(ports.map((port) => app.failure("quick_connect", quick(port))));
  expect(Date.now() - started).toBeLessThan(30_000);
  const expected = [...cases.map(([, text]) => text), ...others.map(([, text]) => text)];
  for (const [i, text] of expected.entries()) {
    const peer = `127.0.0.1:${ports[i]}`;
    if (typeof text === "string") expect(failures[i]).toBe(text.replace("{}", peer));
    else expect(failures[i].replace(`SSH handshake with ${peer} failed: `, "")).toMatch(text);
    expect([...failures[i]].some((char) => char < " " || char === "\x7f")).toBe(false);
  }
  app.assertRunning();
}, 40_000);

test("a jump host, or a target behind one, that stalls or ends in the handshake is cut short", async () => {
  const [jump, app] = await Promise.all([startSshd(), startHeadless()]);
  const silent = await serving((socket) => socket.resume());
  const closes = await serving((socket) => socket.resume().end("SSH-2.0-Hostile\r\n"));
  // Reset only once our version line has come: before, the jump host may not yet have confirmed the channel.
  const resets = await serving((socket) =>
    socket.once("data", () => socket.resetAndDestroy()).write("SSH-2.0-Hostile\r\n"),
  );
  const jumpHostId = (await app.saveHost(jump)).id;
  const silentJump = (await app.saveHost(jump, { port: silent, name: "silent-jump" })).id;
  const refusal = (fields: Record<string, string | number>) =>
    app.connect(jump, fields).then(
      () => "connected",
      (error: Error) => error.message,
    );
  const started = Date.now();
  expect(
    await Promise.all([
      refusal({ jumpHostId, port: silent }),
      refusal({ jumpHostId, port: closes }),
      refusal({ jumpHostId, port: resets }),
      refusal({ jumpHostId: silentJump }),
    ]),
  ).toEqual([
    "SSH handshake timed out via bastion: no SSH version line and key exchange within 20 s",
    `SSH handshake with 127.0.0.1:${closes} failed: the server closed the connection`,
    `SSH handshake with 127.0.0.1:${resets} failed: the server closed the connection`,
    `SSH handshake timed out to 127.0.0.1:${silent}: no SSH version line and key exchange within 20 s`,
  ]);
  expect(Date.now() - started).toBeLessThan(30_000);
  await waitFor(() => jump.sessionPids().length === 0);
  app.assertRunning();
}, 40_000);
