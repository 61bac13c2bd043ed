import { randomBytes } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, test } from "vitest";
import {
  type Backend,
  hasPrivateAccounts,
  type Session,
  type SshServer,
  startDropbear,
  startHeadless,
  startSshd,
  startTinysshd,
  tempDir,
  waitFor,
  writeFiles,
} from "../support";
import { RemoteFiles } from "../support/sftp";

const exec = (app: Backend, { sessionId }: Session, command: string) =>
  app.invoke("exec_remote_command", { sessionId, command });

/** Lists the home folder, puts a file there and takes it back, and compares both copies with the original. */
async function roundTrip(app: Backend, server: SshServer, session: Session) {
  const files = new RemoteFiles(app, session.sessionId);
  const listing = await files.call("list_dir", { path: "~" });
  expect(listing.path).toBe(server.home);
  const local = tempDir("local");
  const original = randomBytes(3 << 20);
  writeFileSync(join(local, "blob.bin"), original);
  expect(await files.transfer("upload", join(local, "blob.bin"), server.home)).toMatchObject([{ status: "completed" }]);
  expect(readFileSync(join(server.home, "blob.bin")).equals(original)).toBe(true);
  const back = tempDir("back");
  const downloaded = await files.transfer("download", join(server.home, "blob.bin"), back);
  expect(downloaded).toMatchObject([{ status: "completed" }]);
  expect(readFileSync(join(back, "blob.bin")).equals(original)).toBe(true);
  const names = (await files.call("list_dir", { path: "~/" })).entries.map((entry: { name: string }) => entry.name);
  expect(names).toContain("blob.bin");

  // A folder each way, whose files are reached only where the walk found them.
  writeFiles(local, { "tree/sub/inner": "inner", "tree/top": "top" });
  const up = await files.transfer("upload", join(local, "tree"), server.home);
  expect(up.map((task) => task.error ?? task.status)).toEqual(["completed", "completed"]);
  const down = await files.transfer("download", join(server.home, "tree"), back, true);
  expect(down.map((task) => task.error ?? task.status)).toEqual(["completed", "completed"]);
  expect(readFileSync(join(back, "tree/sub/inner"), "utf8")).toBe("inner");
}

describe.skipIf(!hasPrivateAccounts)("Dropbear", () => {
  test("opens a pane at once after one closed, and an exec and SFTP after that", async () => {
    const [server, app] = await Promise.all([startDropbear(), startHeadless()]);
    const session = await app.connect(server);
    expect(session.homeDir).toBe("");
    for (let i = 0; i < 8; i++) {
      const pane = await app.openPane(session);
      expect(await pane.run(`echo pane$((${i}+1))`)).toBe(`pane${i + 1}`);
      await pane.close();
      if (i % 2 === 1) expect(await exec(app, session, "echo $((6*7))")).toMatchObject({ stdout: "42\n", exitCode: 0 });
    }
    await roundTrip(app, server, session);
    const [row] = await app.invoke("list_active_ssh_sessions");
    expect(row.homeDir).toBe(server.home);
  });
});

describe.skipIf(!hasPrivateAccounts)("tinysshd", () => {
  // Each connection serves one channel, so each use has a connection of its own.
  test("gives a shell, runs a command and moves files, each on its own connection", async () => {
    const [server, app] = await Promise.all([startTinysshd(), startHeadless()]);
    const shell = await app.connect(server);
    const pane = await app.openPane(shell);
    expect(await pane.run("echo $((6*7))")).toBe("42");
    await pane.write("exit\r");
    expect(await pane.waitForClose()).toBeNull();
    // The channel's close comes before the end of the connection, which the session learns a moment later.
    await waitFor(
      async () =>
        !(await app.invoke<Session[]>("list_active_ssh_sessions")).some((row) => row.sessionId === shell.sessionId),
      "the shell's session to end with its connection",
    );
    expect(await app.failure("exec_remote_command", { sessionId: shell.sessionId, command: "true" })).toMatch(
      new RegExp(`^SSH session not found: ${shell.sessionId}: SSH connection lost: .+`),
    );

    const command = await app.connect(server);
    expect(await exec(app, command, "echo out; echo err >&2; exit 3")).toMatchObject({
      stdout: "out\n",
      stderr: "err\n",
      exitCode: 3,
    });
    await roundTrip(app, server, await app.connect(server));
  });
});

test("an account that may only use SFTP lists and moves files, and its commands get the server's refusal", async () => {
  const [server, app] = await Promise.all([startSshd({ config: ["ForceCommand internal-sftp"] }), startHeadless()]);
  const session = await app.connect(server);
  expect(session.homeDir).toBe("");
  await roundTrip(app, server, session);
  expect((await app.invoke("list_active_ssh_sessions"))[0].homeDir).toBe(server.home);
  expect((await exec(app, session, "pwd")).stdout).toContain("This service allows sftp connections only.");
  const pane = await app.openPane(session);
  await pane.waitForText("This service allows sftp connections only.");
  await pane.waitForClose();
  await roundTrip(app, server, session);
});
