import { createHash, randomBytes } from "node:crypto";
import { once } from "node:events";
import { readFileSync } from "node:fs";
import { createServer as createHttpServer } from "node:http";
import { connect, createServer, type Socket } from "node:net";
import { join } from "node:path";
import { buffer } from "node:stream/consumers";
import { expect, test } from "vitest";
import {
  freePort,
  isListening,
  type Json,
  LOOPBACK,
  listen,
  onCleanup,
  run,
  startHeadless,
  startSshd,
  waitFor,
} from "../support";

const MIB = 1 << 20;

async function connected() {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const { sessionId } = await app.connect(server);
  const request = (fields: Json) => ({ req: { sessionId, remoteHost: LOOPBACK, ...fields } });
  return {
    server,
    app,
    sessionId,
    create: async (fields: Json) => app.invoke("create_tunnel", request({ localPort: await freePort(), ...fields })),
    refusal: (fields: Json) => app.failure("create_tunnel", request(fields)),
    /** The tunnel's listing, once it is as wanted. */
    until: ({ id }: Json, wanted: (tunnel: Json) => unknown) =>
      waitFor(
        async () => (await app.invoke("list_tunnels")).find((tunnel: Json) => tunnel.id === id && wanted(tunnel)),
        async () => `${wanted} in ${JSON.stringify(await app.invoke("list_tunnels"))}`,
      ),
  };
}

const webServer = () => listen(createHttpServer((request, response) => response.end(`page ${request.url}`)));
const echoServer = () => listen(createServer({ allowHalfOpen: true }, (socket) => socket.pipe(socket)));
const curl = (...args: string[]) => run("curl", ["--disable", "--silent", "--show-error", ...args], { env: {} });
const sha256 = (bytes: Buffer) => createHash("sha256").update(bytes).digest("hex");

function dial(port: number): Socket {
  const socket = connect({ port, host: LOOPBACK, allowHalfOpen: true }).on("error", () => {});
  onCleanup(() => socket.destroy());
  return socket;
}

/** Sends everything and half-closes; gives what came back until the far end closed too. */
const exchange = (port: number, bytes: Buffer) => buffer(dial(port).end(bytes));

/** The port that clients use. */
const entrance = (tunnel: Json): number => (tunnel.kind === "remote" ? tunnel.remotePort : tunnel.localPort);
const routesTo = (port: number) => [{ remotePort: port }, { kind: "remote", localPort: port }];

test("curl fetches through each kind of tunnel", async () => {
  const { app, sessionId, create } = await connected();
  const [web, remotePort] = [await webServer(), await freePort()];
  const local = await create({ remotePort: web });
  await create({ kind: "remote", name: " hook ", localPort: web, remotePort });
  const socks = await create({ kind: "dynamic" });

  expect(await curl(`http://${LOOPBACK}:${local.localPort}/l`)).toBe("page /l");
  expect(await curl(`http://${LOOPBACK}:${remotePort}/r`)).toBe("page /r");
  expect(await curl("-x", `socks5h://${LOOPBACK}:${socks.localPort}`, `http://localhost:${web}/d`)).toBe("page /d");
  expect(await curl("-x", `socks5://${LOOPBACK}:${socks.localPort}`, `http://${LOOPBACK}:${web}/4`)).toBe("page /4");

  expect((await app.invoke("list_tunnels", { sessionId })).map(({ name }: Json) => name)).toEqual([
    `${LOOPBACK}:${local.localPort} -> ${LOOPBACK}:${web}`,
    "hook",
    `SOCKS5 ${LOOPBACK}:${socks.localPort}`,
  ]);
  expect(await app.invoke("list_tunnels", { sessionId: "other" })).toEqual([]);
});

test("remote tunnels on port 0 get the right ports while the session is busy", async () => {
  const { app, sessionId, create } = await connected();
  const web = await webServer();
  const flood = await app.openPane({ sessionId });
  flood.keepOutput = false;
  await flood.write("yes\r");
  await waitFor(() => flood.received > 100_000);

  const tunnels = await Promise.all(Array.from({ length: 12 }, () => create({ kind: "remote", localPort: web })));
  for (const { name, remotePort } of tunnels) {
    expect(name).toBe(`R ${LOOPBACK}:0 -> ${LOOPBACK}:${web}`);
    expect(await curl(`http://${LOOPBACK}:${remotePort}/`)).toBe("page /");
  }
});

test("a half-close passes through, and the counters end exact", async () => {
  const { app, create, until } = await connected();
  // It answers only when the request has ended.
  const digester = createServer({ allowHalfOpen: true }, (socket) => {
    const hash = createHash("sha256");
    socket.on("data", (chunk) => hash.update(chunk)).on("end", () => socket.end(hash.digest("hex")));
  });
  const request = randomBytes(10 * MIB);
  for (const route of routesTo(await listen(digester))) {
    const tunnel = await create(route);
    expect(String(await exchange(entrance(tunnel), request))).toBe(sha256(request));
    const [bytesTx, bytesRx] = tunnel.kind === "remote" ? [64, request.length] : [request.length, 64];
    const idle = await until(tunnel, ({ activeConnections }) => activeConnections === 0);
    expect(idle).toMatchObject({ bytesTx, bytesRx, status: "active", error: null });
    expect(app.events("tunnel-update").at(-1)).toEqual(idle);
  }
});

test("stopping a tunnel ends its connections and frees its port", async () => {
  const { app, create, until } = await connected();
  for (const route of routesTo(await echoServer())) {
    const tunnel = await create(route);
    const ended = once(dial(entrance(tunnel)).resume(), "end");
    await until(tunnel, ({ activeConnections }) => activeConnections === 1);

    await app.invoke("stop_tunnel", { tunnelId: tunnel.id });
    expect(app.events("tunnel-update").at(-1)).toMatchObject({ status: "stopped", activeConnections: 0, error: null });
    await ended;
    await waitFor(async () => !(await isListening(entrance(tunnel))));
    expect(await app.failure("stop_tunnel", { tunnelId: tunnel.id })).toBe(`tunnel not found: ${tunnel.id}`);
    await create({ ...route, localPort: tunnel.localPort, remotePort: tunnel.remotePort });
  }
});

test("an endpoint that is taken gives its error and leaves nothing behind", async () => {
  const { app, create, refusal } = await connected();
  const taken = await echoServer();
  const { localPort } = await create({ kind: "dynamic" });
  const { remotePort } = await create({ kind: "remote", localPort });

  expect(await refusal({ localPort: taken, remotePort: 1 })).toBe(
    `failed binding local port ${LOOPBACK}:${taken}: Address already in use`,
  );
  expect(await refusal({ localPort, remotePort: 1 })).toBe(
    `local endpoint ${LOOPBACK}:${localPort} is already forwarded`,
  );
  expect(await refusal({ kind: "remote", localPort, remotePort })).toBe(
    `remote endpoint ${LOOPBACK}:${remotePort} is already forwarded on this session`,
  );
  for (const _again of [1, 2]) {
    expect(await refusal({ kind: "remote", localPort, remotePort: taken })).toContain(
      `remote tcpip-forward failed on ${LOOPBACK}:${taken}: `,
    );
  }
  expect(await refusal({ sessionId: "gone", kind: "dynamic", localPort })).toBe("SSH session not found: gone");
  expect(await app.invoke("list_tunnels")).toHaveLength(2);
});

test("a target that refuses shows as the tunnel's error until a connection succeeds", async () => {
  const { create, until } = await connected();
  const [closed, web] = [await freePort(), await webServer()];
  const local = await create({ remotePort: closed });
  const remote = await create({ kind: "remote", localPort: closed });
  const socks = await create({ kind: "dynamic" });
  const viaSocks = (port: number) =>
    curl("-x", `socks5h://${LOOPBACK}:${socks.localPort}`, `http://${LOOPBACK}:${port}`);
  const errorOf = async (tunnel: Json) => (await until(tunnel, ({ error }) => error)).error;

  for (const tunnel of [local, remote]) expect(await buffer(dial(entrance(tunnel)))).toHaveLength(0);
  await expect(viaSocks(closed)).rejects.toThrow("SOCKS5");
  expect(await errorOf(local)).toContain(`direct-tcpip failed to ${LOOPBACK}:${closed}: `);
  expect(await errorOf(remote)).toBe(`remote forward target ${LOOPBACK}:${closed} unreachable: Connection refused`);
  expect(await errorOf(socks)).toContain(`SOCKS5 direct-tcpip failed to ${LOOPBACK}:${closed}: `);

  await viaSocks(web);
  await until(socks, ({ error, status }) => error === null && status === "active");
});

test("200 connections pass a stalled one, which holds back its source and not our memory", async () => {
  const { app, create, until } = await connected();
  let poured = 0;
  const endless = createServer((socket) => {
    const chunk = Buffer.alloc(MIB);
    const pour = (error?: Error | null) => {
      if (error) return;
      poured += chunk.length;
      socket.write(chunk, pour);
    };
    pour();
  });
  const stalled = await create({ remotePort: await listen(endless) });
  const busy = await create({ remotePort: await echoServer() });
  dial(stalled.localPort).pause();
  await until(stalled, ({ bytesRx }) => bytesRx > 0);

  const sockets = Array.from({ length: 200 }, () => dial(busy.localPort));
  await until(busy, ({ activeConnections }) => activeConnections === sockets.length);
  const payloads = sockets.map(() => randomBytes(256 * 1024));
  const echoes = await Promise.all(sockets.map((socket, index) => buffer(socket.end(payloads[index]))));
  expect(echoes.map(sha256)).toEqual(payloads.map(sha256));

  // What has been poured lies in four socket buffers, sshd and one channel window.
  expect(poured).toBeLessThan(64 * MIB);
  await until(busy, ({ activeConnections }) => activeConnections === 0);
  expect((await app.invoke("list_tunnels")).map(({ activeConnections }: Json) => activeConnections)).toEqual([1, 0]);
});

test("a host's tunnels start with its session, silently, and end with it", async () => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const [web, localPort, unused] = [await webServer(), await freePort(), await freePort()];
  const autoTunnels = [
    { name: "clash", localPort: web, remoteHost: LOOPBACK, remotePort: web },
    { localPort: unused, kind: "dynamic", enabled: false },
    { localPort, remoteHost: LOOPBACK, remotePort: web },
  ];
  const { sessionId } = await app.connect(server, { autoTunnels });
  expect(await app.invoke("list_tunnels")).toMatchObject([{ sessionId, localPort }]);
  expect(await curl(`http://${LOOPBACK}:${localPort}/auto`)).toBe("page /auto");
  expect(readFileSync(join(app.dataDir, "logs/tessaron.log"), "utf8")).toContain(
    `Auto-tunnel 'clash' failed on session ${sessionId}: failed binding local port`,
  );

  await app.invoke("disconnect_session", { sessionId });
  expect([await app.invoke("list_tunnels"), await isListening(localPort)]).toEqual([[], false]);
  expect(app.events("tunnel-update")).toEqual([]);
});

test("a lost server ends the connections, and the tunnel can still be stopped", async () => {
  const { server, app, create } = await connected();
  const tunnel = await create({ remotePort: await echoServer() });
  const client = dial(tunnel.localPort);
  client.write("ping");
  await once(client, "data");

  server.dropConnections();
  await once(client, "end");
  await app.invoke("stop_tunnel", { tunnelId: tunnel.id });
});
