import { readFileSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { describe, expect, test } from "vitest";
import {
  freePort,
  hasPrivateAccounts,
  listen,
  startDropbear,
  startHeadless,
  startHttpProxy,
  startSocksProxy,
  startSshd,
  waitFor,
} from "../support";

describe("host keys", () => {
  test("are asked about when unknown or changed, and remembered when trusted", async () => {
    const [server, app] = await Promise.all([startSshd(), startHeadless()]);
    const hostId = (await app.saveHost(server)).id;
    const answering = async (trust: boolean) => {
      const outcome = app.invoke("connect_host", { hostId }).then(() => "connected", String);
      const prompt = await app.nextEvent("host-key-verify");
      await app.invoke("resolve_host_key_prompt", { promptId: prompt.promptId, trust });
      return { ...prompt, outcome: await outcome };
    };
    const { host, port } = server;
    const first = server.hostKey.fingerprint;
    const unknown = { host, port, algorithm: "ssh-ed25519", fingerprint: first, mismatch: false };
    const refusal = expect.stringContaining("was not trusted");

    expect(await answering(false)).toMatchObject({ ...unknown, previousFingerprint: null, outcome: refusal });
    expect(server.log).not.toContain("publickey");
    expect(await answering(true)).toMatchObject({ ...unknown, outcome: "connected" });
    await app.invoke("connect_host", { hostId });

    await app.updateSettings({ autoAcceptUnknownHostKey: true });
    await server.restart({ newHostKey: true });
    const changed = { fingerprint: server.hostKey.fingerprint, mismatch: true, previousFingerprint: first };
    expect(await answering(false)).toMatchObject({ ...changed, outcome: refusal });
    expect(await answering(true)).toMatchObject({ ...changed, outcome: "connected" });
    expect(await app.invoke("list_known_hosts")).toMatchObject([{ fingerprint: changed.fingerprint }]);

    await app.invoke("quick_connect", { req: (await startSshd({ hostKeyType: "ecdsa" })).login });
    expect(app.events("host-key-verify")).toHaveLength(4);
  });

  test("that wait for an answer, fifty at once, block nothing", async () => {
    const [known, unknown, app] = await Promise.all([startSshd(), startSshd(), startHeadless()]);
    const pane = await app.openPane(await app.connect(known));
    await app.nextEvent("host-key-verify");
    const attempts = Array.from({ length: 50 }, () => app.invoke("quick_connect", { req: unknown.login }));
    const outcomes = Promise.allSettled(attempts);
    const prompts = [];
    while (prompts.length < attempts.length) prompts.push(await app.nextEvent("host-key-verify"));

    expect(await pane.run("echo alive")).toBe("alive");
    await app.invoke("quick_connect", { req: known.login });

    for (const [i, { promptId }] of prompts.entries()) {
      await app.invoke("resolve_host_key_prompt", { promptId, trust: i < 3 });
    }
    expect((await outcomes).filter(({ status }) => status === "fulfilled")).toHaveLength(3);

    // Nor does one that still waits hold up the exit.
    void app.invoke("quick_connect", { req: (await startSshd()).login }).catch(() => {});
    await app.nextEvent("host-key-verify");
    await app.stop();
  });
});

describe("jump hosts", () => {
  test("carry a session through two hops, and each is told of the disconnect", async () => {
    const startMiddle = hasPrivateAccounts ? startDropbear : startSshd;
    const [first, second, target, app] = await Promise.all([startSshd(), startMiddle(), startSshd(), startHeadless()]);
    const proxy = await startSocksProxy("me", "secret");
    const viaFirst = (await app.saveHost(first, { proxyUrl: `socks5://me:secret@${proxy.address}` })).id;
    const viaSecond = (await app.saveHost(second, { jumpHostId: viaFirst })).id;
    const session = await app.connect(target, { jumpHostId: viaSecond, proxyUrl: "http://ignored:1" });

    expect(session.homeDir).toBe("");
    expect(app.events("host-key-verify").map(({ port }) => port)).toEqual([first.port, second.port, target.port]);
    const { stdout } = await app.invoke("exec_remote_command", { ...session, command: "seq 1000000" });
    expect(stdout).toHaveLength(6_888_896);

    await app.invoke("disconnect_session", { ...session });
    for (const server of [target, second, first]) {
      await server.process.waitForOutput(/Disconnected by user|Disconnect received/);
    }
  });

  test("end the session behind them when they die", async () => {
    const [jump, target, app] = await Promise.all([startSshd(), startSshd(), startHeadless()]);
    const pane = await app.openPane(await app.connect(target, { jumpHostId: (await app.saveHost(jump)).id }));
    jump.dropConnections();
    await pane.waitForClose();
  });

  test("are checked, and released when the way on is closed", async () => {
    const [jump, app, port] = await Promise.all([startSshd(), startHeadless(), freePort()]);
    const through = (jumpHostId: string) => app.connect(jump, { jumpHostId, port });
    await expect(through("nobody")).rejects.toThrow(new Error("host not found: nobody"));
    const telnet = await app.saveHost(jump, { name: "T", protocol: "telnet" });
    await expect(through(telnet.id)).rejects.toThrow(new Error("jump host 'T' must use SSH protocol"));
    const a = await app.saveHost(jump, { name: "A" });
    const b = await app.saveHost(jump, { name: "B", jumpHostId: a.id });
    await app.saveHost(jump, { id: a.id, name: "A", jumpHostId: b.id });
    expect(await app.failure("connect_host", { hostId: a.id })).toBe("cyclic ProxyJump detected for host A");

    await expect(through((await app.saveHost(jump)).id)).rejects.toThrow(
      `bastion ${jump.host} failed forwarding to ${jump.host}:${port}: `,
    );
    await waitFor(() => jump.sessionPids().length === 0);
  });
});

test.for([
  ["socks5h", startSocksProxy, "SOCKS5 proxy authentication failed"],
  ["http", startHttpProxy, "HTTP CONNECT proxy rejected tunnel: HTTP/1"],
] as const)("a %s proxy carries a session, and its password stays out of the log", async ([scheme, start, refusal]) => {
  const [server, proxy, app] = await Promise.all([startSshd(), start("me", "hunter2"), startHeadless()]);
  const connect = (password: string) =>
    app.connect(server, { proxyUrl: `${scheme}://me:${password}@${proxy.address}` });
  expect(await (await app.openPane(await connect("hunter%32"))).run("echo through")).toBe("through");
  await expect(connect("hunter3")).rejects.toThrow(refusal);
  await expect(connect("hunter/2")).rejects.toThrow("%2F");
  expect(readFileSync(join(app.dataDir, "logs/tessaron.log"), "utf8")).not.toContain("hunter");
});

test("a server with only old algorithms needs legacy compatibility", async () => {
  const config = [
    "KexAlgorithms diffie-hellman-group1-sha1",
    "Ciphers aes128-cbc",
    "MACs hmac-sha1",
    "HostKeyAlgorithms ssh-rsa",
  ];
  const [server, app] = await Promise.all([startSshd({ hostKeyType: "rsa", config }), startHeadless()]);
  await expect(app.connect(server)).rejects.toThrow("no match for method kex algos");
  expect((await app.connect(server, { legacyCompat: true })).sessionId).toHaveLength(36);
  expect(app.events("host-key-verify")).toMatchObject([
    { algorithm: "ssh-rsa", fingerprint: server.hostKey.fingerprint },
  ]);
});

test("a port that is closed, or speaks something else, gives a clear error", async () => {
  const [app, closed] = await Promise.all([startHeadless(), freePort()]);
  const failure = (port: number) =>
    app.failure("quick_connect", { req: { host: "127.0.0.1", port, username: "me", authType: "password" } });
  expect(await failure(closed)).toBe(`failed connecting to 127.0.0.1:${closed}: Connection refused`);
  for (const reply of [
    "",
    "HTTP/1.1 400 Bad Request\r\n\r\n",
    `SSH-2.0-x\r\n${"\xff".repeat(5000)}`,
    "x".repeat(1e6),
  ]) {
    const port = await listen(createServer((socket) => socket.resume().end(reply)));
    expect(await failure(port)).toContain(`SSH handshake with 127.0.0.1:${port} failed: `);
  }
});
