// The test peers, checked with OpenSSH's own client, so that a failure elsewhere is the program's.

import { expect, test } from "vitest";
import { hasPrivateAccounts, run, startDropbear, startRelay, startSshd, tempDir, writeScript } from "../support";

test("sshd serves a private home with stand-ins, also after a restart", async () => {
  const server = await startSshd();
  server.account.standIn("docker", "echo stand-in");
  await server.restart({ newHostKey: true });
  expect(await server.exec("pwd; docker")).toBe(`${server.home}\nstand-in\n`);
  expect(await run("sftp", [...server.clientOptions(), server.host], { input: "pwd" })).toContain(server.home);
});

test.skipIf(!hasPrivateAccounts).each([
  ["password", () => startSshd({ password: "sesame", unprivileged: true })],
  ["keyboard-interactive", () => startSshd({ password: "sesame", keyboardInteractive: true })],
  ["password", () => startDropbear({ password: "sesame" })],
])("a server of its own account takes a %s login (needs root) %#", async (method, start) => {
  const server = await start();
  const env = { SSH_ASKPASS: writeScript(tempDir(), "askpass", "echo sesame"), SSH_ASKPASS_REQUIRE: "force" };
  const args = ["-oBatchMode=no", `-oPreferredAuthentications=${method}`, ...server.clientOptions(), server.host];
  expect(await run("/usr/bin/ssh", [...args, "pwd"], { env })).toBe(`${server.home}\n`);
  expect(await server.exec("whoami")).toBe("tester\n");
});

test("the relay delays without losing a byte, and cuts", async () => {
  const server = await startSshd();
  const relay = await startRelay(server.port, { roundTripMs: 10 });
  const download = () => run("ssh", [...server.clientOptions(relay.port), server.host, "head -c 5000000 /dev/zero"]);
  expect(await download()).toHaveLength(5_000_000);
  relay.after(1_000_000, "cut");
  await expect(download()).rejects.toThrow();
});
