import { createServer } from "node:net";
import { expect, test } from "vitest";
import { isAlive, type Json, LOOPBACK, listen, type Pane, startHeadless, waitFor } from "../support";

/** The shell's own process and that of a job which it runs in the background. */
async function withJob(pane: Pane): Promise<number[]> {
  const printed = await pane.run("sleep 600 & echo pids $$ $!");
  return (/pids (\d+) (\d+)/.exec(printed) ?? []).slice(1).map(Number);
}

async function expectGone(pids: number[]): Promise<void> {
  expect(pids).toHaveLength(2);
  await waitFor(() => !pids.some(isAlive), `the end of ${pids}`);
}

test("a shell starts at home, sees its size and inherits none of our descriptors", async () => {
  const app = await startHeadless();
  const port = await listen(createServer());
  await app.invoke("quick_connect", {
    req: { protocol: "telnet", host: LOOPBACK, port, username: "", authType: "password" },
  });
  await app.openLocalPane();

  const pane = await app.openLocalPane({ cols: 0, rows: 0, shell: "/bin/sh" });
  expect(await pane.run("stty size")).toBe("5 20");
  await pane.resize(132, 43);
  expect(await pane.run("echo $(stty size) $TERM $PWD")).toBe(`43 132 xterm-256color ${app.home}`);
  expect(await pane.run("readlink /proc/$$/fd/*")).toMatch(/^(\/dev\/(pts\/\d+|tty)\s*)+$/);
});

test("the shell is the one asked for, else the setting's, else the login shell", async () => {
  const app = await startHeadless();
  const started = async (shell: string | null) => (await app.openLocalPane({ shell })).run("echo $0");
  const profiles = await app.invoke("list_available_local_shells");
  const sh = profiles.find(({ id }: Json) => id.endsWith("/sh")).id;
  expect(profiles[0]).toEqual({ id: "auto", label: "自动检测 (bash)", available: true });

  expect(await started(null)).toBe("/bin/bash");
  await app.updateSettings({ localShell: sh });
  expect([await started(" "), await started("auto"), await started("/usr/bin/env")]).toEqual([
    sh,
    "/bin/bash",
    "/bin/bash",
  ]);
});

test("a shell that exits ends its pane after all its output, though a job holds the terminal", async () => {
  const app = await startHeadless();
  const pane = await app.openLocalPane({ shell: "/bin/sh" });
  const pids = await withJob(pane);
  await pane.write("seq 50000; exit\r");
  expect(await pane.waitForClose()).toBeNull();
  expect(pane.text).toContain("\n49999\n50000\n");
  await expectGone(pids);
});

test("closing a pane leaves no process, even behind a write that is not taken", async () => {
  const app = await startHeadless();
  const pane = await app.openLocalPane();
  const pids = await withJob(pane);
  await pane.write("trap '' HUP; stty raw -echo; echo de''af; exec sleep 600\r");
  await pane.waitForText("deaf");
  const blocked = pane.write("x".repeat(1 << 20)).catch(String);

  await pane.close();
  expect(await pane.waitForClose()).toBeNull();
  await Promise.all([blocked, expectGone(pids)]);
  await expect(pane.write("x")).rejects.toThrow(`local shell pane not found: ${pane.id}`);
  expect([await pane.resize(80, 24), await pane.close()]).toEqual([null, null]);
});

test("reopening a pane's id ends the old shell without a word, and the program's end the new one", async () => {
  const app = await startHeadless();
  const pane = await app.openLocalPane();
  const old = await withJob(pane);
  await app.invoke("open_local_pane", { paneId: pane.id, cols: 120, rows: 24 });
  await expectGone(old);
  const current = await withJob(pane);
  expect(app.events("terminal-closed")).toEqual([]);

  await app.stop();
  await expectGone(current);
});
