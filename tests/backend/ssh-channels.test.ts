import { createHash } from "node:crypto";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { describe, expect, test } from "vitest";
import {
  type Backend,
  type Headless,
  hasPrivateAccounts,
  isAlive,
  type Pane,
  run,
  type Session,
  startDropbear,
  startHeadless,
  startRelay,
  startSshd,
  waitFor,
} from "../support";
import { startWithAgent } from "../support/mcp";

const MIB = 1 << 20;
const CUT = "\n[output truncated at 10 MiB limit]";

const exec = (app: Backend, { sessionId }: Session, command: string) =>
  app.invoke("exec_remote_command", { sessionId, command });
const setPaused = (app: Backend, pane: Pane, paused: boolean) =>
  app.invoke("set_pane_flow_paused", { paneId: pane.id, paused });
const openSockets = async (app: Headless) =>
  (await run("find", [`/proc/${app.process.pid}/fd`, "-ignore_readdir_race", "-lname", "socket:*"])).split("\n").length;

describe.for([
  { name: "OpenSSH", start: startSshd, skip: false },
  { name: "Dropbear", start: startDropbear, skip: !hasPrivateAccounts },
])("$name", ({ start, skip }) => {
  test.skipIf(skip)("runs commands and reports how they ended", async () => {
    const [server, app] = await Promise.all([start(), startHeadless()]);
    const session = await app.connect(server);
    const cases = [
      [String.raw`printf 'a\377'; echo b >&2; exit 3`, { stdout: "a\ufffd", stderr: "b\n", exitCode: 3 }],
      ["kill -TERM $$", { exitCode: 143 }],
      ["exec >&- 2>&-; sleep 0.1; exit 4", { exitCode: 4 }],
    ] as const;
    for (const [command, result] of cases) expect(await exec(app, session, command)).toMatchObject(result);
    await expect(exec(app, session, "echo a\0b")).rejects.toThrow("NUL");

    const flood = (size: number, to = "") => exec(app, session, `yes | head -c ${size} ${to}; echo -n done >&2`);
    expect((await flood(10 * MIB)).stdout).toHaveLength(10 * MIB);
    expect((await flood(10 * MIB + 1)).stdout.slice(10 * MIB)).toBe(CUT);
    const { stdout, stderr } = await flood(11 * MIB, ">&2");
    expect([stdout, stderr.length, stderr.slice(10 * MIB)]).toEqual(["", 10 * MIB + CUT.length, CUT]);
  });

  test.skipIf(skip)("gives a pane its terminal, its size and always its exit status", async () => {
    const [server, app] = await Promise.all([start(), startHeadless()]);
    const session = await app.connect(server, { termType: " vt220 " });
    const pane = await app.openPane(session, { cols: 0, rows: 0 });
    expect(await pane.run("echo $TERM $(stty size)")).toBe("vt220 5 20");
    await pane.resize(100, 40);
    expect(await pane.run("stty size")).toBe("40 100");

    for (let status = 0; status < 20; status++) {
      const ending = await app.openPane(session);
      await ending.write(`echo last''words; exit ${status}\r`);
      expect(await ending.waitForClose()).toBe(status === 0 ? null : `exited with status ${status}`);
      expect(ending.text).toContain("lastwords");
    }
  });

  test.skipIf(skip)("ends the process of a pane that is closed in mid-flood, and only that", async () => {
    const [server, app] = await Promise.all([start(), startHeadless()]);
    const session = await app.connect(server, { port: (await startRelay(server.port, { roundTripMs: 20 })).port });
    for (let i = 0; i < 3; i++) {
      const pane = await app.openPane(session);
      const pid = Number(await pane.run("echo $$"));
      pane.keepOutput = false;
      await pane.write("exec yes\r");
      await waitFor(() => pane.received > i * MIB + 1000);
      await pane.close();
      await waitFor(() => !isAlive(pid));
    }
    expect((await exec(app, session, "echo alive")).stdout).toBe("alive\n");
  });
});

describe.for([
  { account: "of root, whose sessions sshd passes no signal to", options: {} },
  { account: "of another user", options: { unprivileged: true } },
  { account: "whose login shell is fish", options: { shell: "/usr/bin/fish" } },
])("an account $account", ({ options }) => {
  test.skipIf(!hasPrivateAccounts)(
    "has a command that outlasts its limit stopped with all it started, told what it wrote, and goes on",
    async () => {
      const mcp = { defaultPolicy: "allow", requireApprovalForHighRisk: false };
      const { agent, connect, server } = await startWithAgent(mcp, options);
      const session_id = await connect();
      // A pause no other test takes, so that what is left of it can be found by its line.
      const pause = `sleep 61.${process.pid % 1000}`;
      const command = `echo $$; echo oops >&2; ${pause}; touch ${server.home}/ran-on`;
      const { isError, text } = await agent.call("ssh_exec", { session_id, command, timeout_sec: 1 });
      expect(isError).toBe(true);
      expect(text).toMatch(
        /remote command timed out after 1s(; [a-z 0-9]+)?\nstdout until then:\n\d+\n\nstderr until then:\noops\n/,
      );
      const pid = Number(/until then:\n(\d+)/.exec(text)?.[1]);
      await waitFor(() => !isAlive(pid), "the command to end");
      await waitFor(async () => !(await run("pgrep", ["-f", pause]).catch(() => "")), "what it started to end");
      expect(await agent.call("ssh_exec", { session_id, command: "echo again" })).toMatchObject({ isError: false });
    },
  );
});

test("a command whose start and end are heard of at the same moment has still run", async () => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const relay = await startRelay(server.port);
  const { sessionId } = await app.connect(server, { port: relay.port });
  relay.roundTripMs = 400;
  const result = app.invoke("exec_remote_command", { sessionId, command: "echo $$; echo $$ > ~/pid" });
  const pidFile = join(server.home, "pid");
  const pid = await waitFor(() => existsSync(pidFile) && readFileSync(pidFile, "utf8"));
  relay.freeze();
  await waitFor(() => !isAlive(Number(pid)));
  app.process.signalTree("SIGSTOP");
  await sleep(relay.roundTripMs);
  relay.thaw();
  app.process.signalTree("SIGCONT");
  expect(await result).toMatchObject({ stdout: pid, exitCode: 0 });
});

test("re-keying in mid-stream loses nothing in either direction", async () => {
  const server = await startSshd({ config: ["RekeyLimit 256K", "LogLevel DEBUG1"] });
  const app = await startHeadless();
  const pane = await app.openPane(await app.connect(server));
  const text = Array.from({ length: 400_000 }, (_, i) => `${i}\n`).join("");
  await pane.write(`stty raw -echo; echo rea''dy; head -c ${text.length} | tee /dev/tty | sha256sum\r`);
  await pane.waitForText("ready\n");
  await pane.write(text);
  const shown = await pane.waitForText(createHash("sha256").update(text).digest("hex"));
  expect(shown.includes(text)).toBe(true);
  expect(server.log.split("SSH2_MSG_NEWKEYS received").length).toBeGreaterThan(3);
});

test("a flooding pane that is paused or read slowly holds the server back, and no other pane", async () => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const relay = await startRelay(server.port);
  const session = await app.connect(server, { port: relay.port });
  const [flood, other] = [await app.openPane(session), await app.openPane(session)];
  await Promise.all([flood.run("true"), other.run("true")]);
  const before = app.rss();
  flood.keepOutput = false;
  await flood.write(`yes ${"x".repeat(200)}\r`);

  for (let round = 0; round < 5; round++) {
    const received = flood.received;
    await setPaused(app, flood, false);
    await waitFor(() => flood.received > received + MIB);
    // The line falls quiet, but for the other pane's answers.
    await waitFor(async () => {
      await setPaused(app, flood, true);
      const passed = relay.bytes.down;
      other.clear();
      expect(await other.run("sleep 0.05; echo responsive")).toBe("responsive");
      return relay.bytes.down - passed < 4096;
    });
    expect(relay.bytes.down - flood.received).toBeLessThan(6 * MIB + flood.received / 10);
  }
  // Sanitizers keep freed memory aside.
  if (!/san$/.test(process.env.TESSARON_BUILD ?? "")) expect(app.rss() - before).toBeLessThan(16 * MIB);

  await flood.close();
  await flood.waitForClose();
});

test("a server that dies ends its panes and fails its commands", async () => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const socketsBefore = await openSockets(app);
  const relay = await startRelay(server.port);
  const session = await app.connect(server, { port: relay.port });
  const pane = await app.openPane(session);
  const command = exec(app, session, "touch started; sleep 1000").catch(String);
  await pane.run("until [ -e started ]; do sleep 0.01; done");

  relay.cut();
  expect(await command).toContain("SSH connection lost");
  await pane.waitForClose();
  await expect(app.openPane(session)).rejects.toThrow();
  await waitFor(async () => (await openSockets(app)) === socketsBefore);
  await app.invoke("disconnect_session", { ...session });
  expect(await app.invoke("list_active_ssh_sessions")).toEqual([]);
});

describe("a server that freezes", () => {
  test("is noticed by the keep-alives, which a live one answers", async () => {
    const [frozen, live, app] = await Promise.all([startSshd(), startSshd(), startHeadless()]);
    const idle = await app.openPane(await app.connect(live, { keepaliveSec: 1 }));
    const pane = await app.openPane(await app.connect(frozen, { keepaliveSec: 1 }));
    await pane.run("true");
    frozen.freeze();
    await pane.waitForClose();
    expect(await idle.run("echo alive")).toBe("alive");
  });

  test("holds up neither a disconnect nor the exit, even with input stuck on the way", async () => {
    const [server, app] = await Promise.all([startSshd(), startHeadless()]);
    const [session, leftOpen] = [await app.connect(server, { keepaliveSec: 0 }), await app.connect(server)];
    const pane = await app.openPane(session);
    await app.openPane(leftOpen);
    server.freeze();
    const paste = pane.write("x".repeat(8 * MIB)).catch(() => "failed");
    const command = exec(app, session, "true").catch(() => "failed");

    await app.invoke("disconnect_session", { ...session });
    expect([await paste, await command]).toEqual(["failed", "failed"]);
    await pane.waitForClose();
    await app.stop();
  });
});
