// How an agent's command reaches the server's /bin/sh and how it is stopped: on servers other than OpenSSH, with as
// many sessions as OpenSSH allows by default, and whatever the login shell prints before the command.

import { existsSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { describe, expect, test } from "vitest";
import { listen, startHeadless, tempDir, waitFor } from "../support";
import { hasPrivateAccounts } from "../support/account";
import { Agent, enableMcp, startWithAgent } from "../support/mcp";
import { type SshdOptions, type SshServer, startDropbear, startSshd, startTinysshd } from "../support/ssh-server";

/** What ignores TERM, and what the shell leaves behind in the background when it ends. */
const stubborn = (home: string, name: string) =>
  `trap '' TERM; (sleep 4; touch ${join(home, `${name}-left`)}) & sleep 4; touch ${join(home, name)}`;

async function agentOn(server: SshServer) {
  const app = await startHeadless();
  await app.saveHost(server, { name: "odd" });
  const agent = await Agent.overHttp(await enableMcp(app, { autoTrustKnownHosts: true, defaultPolicy: "allow" }));
  const session_id = (await agent.call("ssh_connect", { host_name: "odd" })).value.sessionId;
  return { app, agent, session_id };
}

describe.skipIf(!hasPrivateAccounts)("on other servers", () => {
  test.each([
    ["OpenSSH", () => startSshd()],
    ["Dropbear", () => startDropbear()],
    // It ends the connection with its one channel: each call connects anew.
    ["tinysshd", () => startTinysshd()],
  ] as const)("%s takes a long command whole and stops one that is given up, all of it", async (name, start) => {
    const server = await start();
    const { agent, session_id: first } = await agentOn(server);
    const session_id = name === "tinysshd" ? undefined : first;
    const host_name = "odd";
    // Dropbear ends the whole connection on an exec request of about 9,000 bytes, tinysshd at 32 KiB.
    const words = Array.from({ length: 3000 }, (_, i) => `-w${i}%`).join(" ");
    const long = await agent.call("ssh_exec", { session_id, host_name, command: `printf '%s\\n' ${words} | wc -l` });
    expect(long.value?.stdout, long.text).toBe("3000\n");

    const late = await agent.call("ssh_exec", {
      session_id,
      host_name,
      command: stubborn(server.home, "late"),
      timeout_sec: 1,
    });
    expect(late.text).toMatch(/timed out after 1s/);
    const next = await agent.call("ssh_exec", { session_id, host_name, command: "echo up" });
    expect(next.value?.stdout, next.text).toBe("up\n");
    await sleep(4500);
    expect([existsSync(join(server.home, "late")), existsSync(join(server.home, "late-left"))]).toEqual([false, false]);
  });
});

test("a server that allows one channel at a time takes commands after its files have been read, and files after them", async () => {
  const server = await startTinysshd();
  const { agent, session_id } = await agentOn(server);
  const host_name = "odd";
  for (const round of [1, 2]) {
    const listed = await agent.call("sftp_list_dir", { session_id, path: server.home });
    expect(listed.value?.count, listed.text).toBeGreaterThan(0);
    const ran = await agent.call("ssh_exec", { host_name, command: `echo ${round}` });
    expect(ran.value?.stdout, ran.text).toBe(`${round}\n`);
    const again = await agent.call("ssh_exec", { host_name, command: `echo again ${round}` });
    expect(again.value?.stdout, again.text).toBe(`again ${round}\n`);
  }
});

test("cancelling more calls at once than the server has sessions for stops every one of them", async () => {
  // OpenSSH's default of 10 sessions a connection: the stop needs none of its own.
  const { agent, server, connect } = await startWithAgent({ defaultPolicy: "allow" });
  const session_id = await connect();
  const calls = Array.from({ length: 9 }, (_, i) => {
    const controller = new AbortController();
    const command = `touch ${join(server.home, `started-${i}`)}; ${stubborn(server.home, `ran-${i}`)}`;
    const settled = agent.client
      .callTool({ name: "ssh_exec", arguments: { session_id, command } }, undefined, { signal: controller.signal })
      .then(
        () => "answered",
        () => "cancelled",
      );
    return { cancel: () => controller.abort("given up"), settled };
  });
  await waitFor(() => calls.every((_, i) => existsSync(join(server.home, `started-${i}`))));
  for (const call of calls) call.cancel();
  expect(await Promise.all(calls.map((call) => call.settled))).toEqual(Array(9).fill("cancelled"));
  await sleep(4500);
  const left = calls
    .flatMap((_, i) => [`ran-${i}`, `ran-${i}-left`])
    .filter((name) => existsSync(join(server.home, name)));
  expect(left).toEqual([]);
  const next = await agent.call("ssh_exec", { session_id, command: "echo up" });
  expect(next.value?.stdout, next.text).toBe("up\n");
});

test("a command that kills what would stop it is stopped on a channel of its own", async () => {
  const { agent, server, connect, answered } = await startWithAgent({ defaultPolicy: "allow" });
  const session_id = await connect();
  const made = join(server.home, "ran-on");
  const command = `sleep 0.3; pkill -9 -P $$; trap '' TERM; sleep 11; touch ${made}`;
  const late = await answered("once", "ssh_exec", { session_id, command, timeout_sec: 1 });
  expect(late.text).toMatch(/timed out after 1s/);
  expect(late.text).not.toMatch(/may still be running/);
  await sleep(12_000 - 9_000);
  expect(existsSync(made)).toBe(false);
  const next = await agent.call("ssh_exec", { session_id, command: "echo up" });
  expect(next.value?.stdout, next.text).toBe("up\n");
});

describe("what leaves the call's tree, session and environment", () => {
  // The call itself goes on after what it left, until its time is up.
  const away = (body: string, closed = "") =>
    `(setsid env -i /bin/sh -c '${body}' </dev/null >/dev/null 2>&1 ${closed}&); sleep 5`;
  test.each([
    ["holds its output", (made: string) => `(setsid env -i /bin/sh -c 'sleep 4; touch ${made}' &)`, false],
    ["let go of its output", (made: string) => away(`sleep 4; touch ${made}`), false],
    // What closed every trace of the call runs on, and the result does not say otherwise.
    ["closed every descriptor", (made: string) => away(`sleep 4; touch ${made}`, "7<&- "), true],
    ["is handed to a scheduler", (made: string) => `sleep 4; touch ${made}; echo batch`, true],
  ] as const)("and %s is stopped, or said to be running still", async (_, form, runs) => {
    const { agent, server, connect, answered } = await startWithAgent({ defaultPolicy: "allow" });
    const session_id = await connect();
    const made = join(server.home, "left-bare");
    const args = { session_id, command: form(made), timeout_sec: 1 };
    // What leaves its session is asked about first.
    const late = form(made).includes("setsid")
      ? await answered("once", "ssh_exec", args)
      : await agent.call("ssh_exec", args);
    expect(late.text).toMatch(/timed out after 1s/);
    expect(/may still be running/.test(late.text), late.text).toBe(runs);
    if (!runs) {
      await sleep(5000);
      expect(existsSync(made)).toBe(false);
    }
  });

  test("a stop is not taken as confirmed from what another process of the account wrote into the sweep's output", async () => {
    const { server, connect, answered } = await startWithAgent({ defaultPolicy: "allow" });
    const session_id = await connect();
    const pidFile = join(server.home, "faker");
    // It writes every long hexadecimal word that any command line shows, twice over, into that process's output: of
    // those of its server's namespace only, for a while only, since other tests may run beside it.
    const faker = [
      `echo $$ > ${pidFile}`,
      "ns=$(readlink /proc/self/ns/mnt); end=$(($(date +%s) + 20))",
      'while [ "$(date +%s)" -lt $end ]; do for f in /proc/[0-9]*/cmdline; do p=$(dirname $f)',
      '[ "$(readlink $p/ns/mnt 2>/dev/null)" = "$ns" ] || continue',
      'for t in $(tr "\\0" " " < $f 2>/dev/null | grep -o "[0-9a-f]\\{32,\\}"); do printf "%s%s\\n" $t $t > $p/fd/1; done 2>/dev/null',
      "done; done",
    ].join("; ");
    writeFileSync(join(server.home, "faker.sh"), `${faker}\n`);
    const late = await answered("once", "ssh_exec", {
      session_id,
      command: away(`exec /bin/sh ${join(server.home, "faker.sh")}`, "7<&- "),
      timeout_sec: 1,
    });
    expect(late.text).toMatch(/may still be running/);
    // It writes into this call's output too.
    await answered("once", "ssh_exec", { session_id, command: `kill -9 $(cat ${pidFile})` });
  });
});

test("a cancel that comes before the command has started is kept until it can stop it", async () => {
  const { agent, server, connect } = await startWithAgent({ defaultPolicy: "allow" });
  const session_id = await connect();
  // From the channel's open to the command's start. (A cancel sent with its request, over another connection, may
  // come before the request itself; that is the endpoint's to keep.)
  for (const delay of [5, 10, 20, 40]) {
    const controller = new AbortController();
    const call = agent.client
      .callTool(
        { name: "ssh_exec", arguments: { session_id, command: stubborn(server.home, `early-${delay}`) } },
        undefined,
        { signal: controller.signal },
      )
      .catch(() => "cancelled");
    await sleep(delay);
    controller.abort("given up");
    expect(await call).toBe("cancelled");
  }
  await sleep(4500);
  expect([5, 10, 20, 40].filter((delay) => existsSync(join(server.home, `early-${delay}`)))).toEqual([]);
});

/** Commands and scripts run and are reported as run, twice over, and one that is given up is stopped. */
async function runsAndStops({ agent, server, connect, answered }: Awaited<ReturnType<typeof startWithAgent>>) {
  const session_id = await connect();
  for (let i = 0; i < 2; i++) {
    const ran = await agent.call("ssh_exec", { session_id, command: "echo ran" });
    expect(ran.value?.stdout, ran.text).toMatch(/ran\n$/);
  }
  const script = await answered("once", "ssh_exec_script", { session_id, script: "echo script ran" });
  expect(script.value?.stdout, script.text).toMatch(/script ran\n$/);
  const late = await agent.call("ssh_exec", { session_id, command: stubborn(server.home, "late"), timeout_sec: 1 });
  expect(late.text).toMatch(/timed out/);
  await sleep(4500);
  expect(existsSync(join(server.home, "late"))).toBe(false);
}

describe.skipIf(!hasPrivateAccounts)("what the login shell prints first cannot pose as the command's start", () => {
  test.each([
    ["an announcement of another process", String.raw`printf '\036\037%s\036' 1`],
    ["a bare mark", String.raw`printf '\036\037'`],
    ["a mark of another call's form", String.raw`printf '\036\0370123456789abcdef0123456789abcdef1\036'`],
  ])("%s in ~/.bashrc", async (_, greeting) => {
    const started = await startWithAgent({ defaultPolicy: "allow" }, { shell: "/bin/bash" });
    writeFileSync(join(started.server.home, ".bashrc"), `${greeting}\n`);
    await runsAndStops(started);
  });

  test("a ForceCommand that logs the command's output", async () => {
    const wrapper = join(tempDir("wrapper"), "wrap");
    const logging = 'echo "wrapped: $SSH_ORIGINAL_COMMAND"\nsh -c "$SSH_ORIGINAL_COMMAND" 2>&1 | tee -a "$HOME/log"';
    writeFileSync(wrapper, `#!/bin/sh\n${logging}\n`, { mode: 0o755 });
    await runsAndStops(await startWithAgent({ defaultPolicy: "allow" }, { config: [`ForceCommand ${wrapper}`] }));
  });
});

describe.skipIf(!hasPrivateAccounts)("the read-only tools", () => {
  const tools = ["crontab_list", "systemd_list", "docker_inspect", "diagnose_host"] as const;

  test.each([["/usr/bin/tcsh"], ["/usr/bin/fish"]])(
    "run in /bin/sh on an account whose login shell is %s",
    async (shell) => {
      const { agent, server } = await startWithAgent({ defaultPolicy: "allow" }, { shell });
      installCrontab(server);
      const jobs = await agent.call("crontab_list", { host_name: "web" });
      expect(jobs.value?.jobs, jobs.text).toMatchObject([{ schedule: "@daily", command: "/opt/a.sh" }]);
      const diagnosis = await agent.call("diagnose_host", { host_name: "web" });
      expect(diagnosis.isError, diagnosis.text).toBe(false);
    },
  );

  const refusing: [string, SshdOptions, RegExp][] = [
    ["an account that may not log in", { shell: "/usr/sbin/nologin" }, /not available/],
    ["an account that serves SFTP only", { config: ["ForceCommand internal-sftp"] }, /sftp connections only/],
    ["a restricted shell", { shell: "/bin/rbash" }, /restricted/],
  ];
  test.each(refusing)("say that they saw nothing on %s", async (_, sshd, said) => {
    const { agent, server } = await startWithAgent({ defaultPolicy: "allow" }, sshd);
    installCrontab(server);
    for (const tool of tools) {
      const { isError, text } = await agent.call(tool, { host_name: "web" });
      expect([tool, isError], text).toEqual([tool, true]);
      expect(text).toMatch(/did not run the command in \/bin\/sh/);
      expect(text).toMatch(said);
    }
  });
});

/** A crontab stand-in on the account's PATH with one job. */
function installCrontab(server: SshServer) {
  writeFileSync(join(server.home, "crontab"), "@daily /opt/a.sh\n");
  server.account.standIn("crontab", '[ "$1" = -l ] && cat "$HOME/crontab"');
}

test.skipIf(!hasPrivateAccounts)(
  "on tinysshd the read-only tools answer, and a diagnosis names what it could not read",
  async () => {
    const server = await startTinysshd();
    installCrontab(server);
    const { agent } = await agentOn(server);
    const host_name = "odd";
    const jobs = await agent.call("crontab_list", { host_name });
    expect(jobs.value?.total, jobs.text).toBe(1);
    const diagnosis = await agent.call("diagnose_host", { host_name });
    expect(diagnosis.isError, diagnosis.text).toBe(false);
    expect(diagnosis.value.notChecked).toContain("pressure: the metrics could not be read");
  },
);

test("a cancelled connect to a server that never answers drops its connection at once", async () => {
  const { app, agent, server } = await startWithAgent({ defaultPolicy: "allow" });
  const closed: number[] = [];
  const silent = createServer((socket) => {
    socket.on("close", () => closed.push(Date.now()));
    socket.resume();
  });
  await app.saveHost(server, { name: "silent", port: await listen(silent) });
  const controller = new AbortController();
  const call = agent.client
    .callTool({ name: "ssh_connect", arguments: { host_name: "silent" } }, undefined, { signal: controller.signal })
    .catch(() => "cancelled");
  await sleep(500);
  const cancelled = Date.now();
  controller.abort("given up");
  expect(await call).toBe("cancelled");
  await waitFor(() => closed.length > 0);
  expect(closed[0] - cancelled).toBeLessThan(2000);
  silent.close();
});
