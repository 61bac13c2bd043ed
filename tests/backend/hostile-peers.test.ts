import { createServer, type Socket } from "node:net";
import { expect, test } from "vitest";
import { listen, startHeadless, startSshd } from "../support";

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
