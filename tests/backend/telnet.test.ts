import { once } from "node:events";
import { connect, createServer, type Socket } from "node:net";
import { setImmediate } from "node:timers/promises";
import { expect, test } from "vitest";
import {
  type Backend,
  freePort,
  type Json,
  LOOPBACK,
  listen,
  Process,
  privateEnvironment,
  startHeadless,
  startOnFreePort,
  tempDir,
  waitFor,
} from "../support";

/** A real telnetd that runs a shell in place of the login. */
async function startTelnetd(): Promise<number> {
  const env = privateEnvironment(tempDir("telnetd"));
  const server = "EXEC:/usr/sbin/telnetd --no-hostinfo --exec-login=/bin/sh,nofork";
  const listener = (port: number) => `TCP-LISTEN:${port},bind=${LOOPBACK},reuseaddr,fork`;
  return (await startOnFreePort((port) => new Process("socat", [listener(port), server], { env }))).port;
}

/** Passes the server's bytes on one by one. */
function dribbling(target: number): Promise<number> {
  const relay = createServer({ noDelay: true }, async (client) => {
    const server = client.pipe(connect(target, LOOPBACK));
    client.on("close", () => server.destroy());
    try {
      for await (const chunk of server) {
        for (const byte of chunk) await setImmediate(client.write(Buffer.of(byte)));
      }
    } catch {
      // The client has gone.
    }
    client.end();
  });
  return listen(relay);
}

function request(port: number, fields: Json = {}) {
  return { req: { protocol: "telnet", host: LOOPBACK, port, username: "", authType: "password", ...fields } };
}

/** A session whose server is the test. */
async function scripted(app: Backend) {
  const server = createServer();
  const accepted = once(server, "connection");
  const session = await app.invoke("quick_connect", request(await listen(server)));
  const socket: Socket = (await accepted)[0];
  let heard = "";
  socket.on("data", (chunk) => (heard += chunk.toString("hex")));
  return {
    session,
    socket,
    heard: () => heard,
    hears: (hex: string) =>
      waitFor(
        () => heard.endsWith(hex),
        () => `${hex} after ${heard}`,
      ),
  };
}

test.each([
  ["directly", async (port: number) => port],
  ["a byte at a time", dribbling],
])("telnetd gives a working shell, %s", async (_how, route) => {
  const app = await startHeadless();
  const port = await route(await startTelnetd());
  const session = await app.invoke("quick_connect", request(port, { termType: " vt220 " }));
  const pane = await app.openPane(session, { cols: 255, rows: 31 });
  await pane.waitForText(/[$#] $/);
  expect(await pane.run("echo $TERM $(stty size)")).toBe("vt220 31 255");
  await pane.resize(100, 40);
  expect(await pane.run("stty size")).toBe("40 100");
  await expect(app.openPane(session)).rejects.toThrow("Telnet session does not support multiple simultaneous shells");

  await pane.write("exit\r");
  expect(await pane.waitForClose()).toBeNull();
  await expect(app.openPane(session)).rejects.toThrow("session not found");
});

test("a saved host is reached through its proxy and gets its startup command", async () => {
  const app = await startHeadless();
  const proxy = await startOnFreePort((port) => new Process("microsocks", ["-i", LOOPBACK, "-p", String(port)]));
  const port = await startTelnetd();
  const fields = {
    name: "switch",
    group: "",
    proxyUrl: `socks5://${LOOPBACK}:${proxy.port}`,
    startupCommand: "echo $((6*7))up",
  };
  const { id } = await app.invoke("upsert_host", { input: request(port, fields).req });
  const session = await app.invoke("connect_host", { hostId: id });
  expect(session).toMatchObject({ hostLabel: "switch", homeDir: "/" });
  await proxy.process.waitForOutput(`connected to ${LOOPBACK}:${port}`);

  const pane = await app.openPane(session);
  await pane.waitForText("42up");
  await app.invoke("disconnect_session", session);
  expect(await pane.waitForClose()).toBeNull();
});

test("the byte 0xFF is doubled on the wire in both directions", async () => {
  const app = await startHeadless();
  const { session, socket, hears } = await scripted(app);
  const pane = await app.openPane(session, { cols: 10, rows: 2 });
  await hears("fffb03fffb18fffb1ffffa1f00140005fff0");
  await pane.write("aÿb", "latin1");
  await hears("61ffff62");
  socket.write(Buffer.from("41ffff42", "hex"));
  await pane.waitForText("B");
  expect(pane.bytes.toString("hex")).toBe("41ff42");
});

test("a refused and a broken connection say so", async () => {
  const app = await startHeadless();
  const port = await freePort();
  expect(await app.failure("quick_connect", request(port))).toBe(
    `failed connecting Telnet to ${LOOPBACK}:${port}: Connection refused`,
  );
  const { session, socket, hears } = await scripted(app);
  const pane = await app.openPane(session);
  await hears("fff0");
  socket.resetAndDestroy();
  expect(await pane.waitForClose()).toBe("Telnet connection error: Connection reset by peer");
});

test("a server that repeats its requests is answered once, and only for what changes", async () => {
  const app = await startHeadless();
  const { session, socket, heard, hears } = await scripted(app);
  const pane = await app.openPane(session);
  await hears("fff0");
  const opening = heard();
  const repeat = (hex: string, count: number) => Buffer.from(hex.repeat(count), "hex");
  // Unknown options, then the offers we made ourselves, each many times over, and then a mark.
  socket.write(Buffer.concat([repeat("fffd63", 100), repeat("fffb05", 100), repeat("fffd18fffd03", 50)]));
  socket.write(Buffer.from("fffd01", "hex"));
  await hears("fffc01");
  expect(heard()).toBe(`${opening}fffc63fffe05fffc01`);
  await pane.close();
});

test("a server that stops reading gets a bounded amount of input, and a resize and a close still answer", async () => {
  const app = await startHeadless();
  const { session, socket, hears } = await scripted(app);
  const pane = await app.openPane(session);
  await hears("fff0");
  socket.pause();
  const piece = "x".repeat(256 * 1024);
  let outcome = "ok";
  for (let i = 0; i < 64 && outcome === "ok"; i++) outcome = await pane.write(piece).then(() => "ok", String);
  expect(outcome).toMatch(/the other side has taken no input for 3s; \d+ bytes of it were not sent/);
  expect(await pane.resize(100, 30).then(() => "ok", String)).toMatch(/^ok$|taken no size report for 3s/);
  await pane.close();
  expect(await pane.waitForClose()).toBe(null);
});
