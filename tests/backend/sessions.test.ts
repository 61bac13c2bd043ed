import { expect, test } from "vitest";
import { startHeadless, startSshd } from "../support";

test("a session is listed, runs commands, and takes its panes along when it ends", async () => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const { sessionId, hostId, homeDir } = await app.connect(server, { name: "saved" });
  const quick = await app.invoke("quick_connect", { req: server.login });
  expect(homeDir).toBe(""); // learnt over SFTP when the files are first wanted
  expect((await app.invoke("list_hosts"))[0].lastConnectedAt).toBeGreaterThan(0);
  expect(await app.invoke("list_active_ssh_sessions")).toEqual(
    expect.arrayContaining([
      expect.objectContaining({ sessionId, hostLabel: "saved", sourceHostId: hostId }),
      expect.objectContaining({ sessionId: quick.sessionId, sourceHostId: null }),
    ]),
  );
  expect(await app.invoke("exec_remote_command", { sessionId, command: "echo hi; exit 4" })).toMatchObject({
    stdout: "hi\n",
    exitCode: 4,
  });

  const pane = await app.openPane({ sessionId });
  await app.invoke("disconnect_session", { sessionId });
  expect(await app.nextEvent("terminal-closed")).toEqual({ paneId: pane.id, reason: null });
  expect(await app.failure("open_shell_pane", { sessionId, paneId: "p", cols: 80, rows: 24 })).toBe(
    `SSH session not found: ${sessionId}`,
  );
  expect(app.events("sessions-updated")).toHaveLength(3);
});

test("commands for one pane keep their order, and its exit status is its reason for closing", async () => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const { sessionId } = await app.connect(server);
  const paneId = "pane";
  const digits = Array.from({ length: 300 }, (_, index) => index % 10).join("");
  const typed = `[ ${digits} = ${digits} ] && [ "$(stty size)" = "5 90" ] && exit 3; exit 9\n`;
  await Promise.all([
    app.invoke("open_shell_pane", { sessionId, paneId, cols: 80, rows: 24 }),
    app.invoke("resize_shell_pane", { paneId, cols: 90, rows: 0 }),
    ...[...typed].map((data) => app.invoke("write_shell_pane", { paneId, data })),
  ]);
  expect(await app.nextEvent("terminal-closed")).toEqual({ paneId, reason: "exited with status 3" });
  expect(await app.failure("write_shell_pane", { paneId, data: "x" })).toBe("terminal pane not found: pane");
  expect(await app.invoke("set_pane_flow_paused", { paneId, paused: true })).toBe(false);
});

test("a window change that cannot reach the server is the command's error", async () => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const { sessionId } = await app.connect(server);
  const paneId = "pane";
  await app.invoke("open_shell_pane", { sessionId, paneId, cols: 80, rows: 24 });
  // A pane held back outlives its channel until it reads again.
  const holdBack = (paused = true) => app.invoke("set_pane_flow_paused", { paneId, paused });
  await holdBack();
  await app.invoke("write_shell_pane", { paneId, data: "exit\n" });
  const resize = () => app.invoke("resize_shell_pane", { paneId, cols: 100, rows: 30 }).then(String, String);
  await expect.poll(() => holdBack().then(resize)).toBe("Error: SSH channel closed");

  await holdBack(false);
  expect(await app.nextEvent("terminal-closed")).toEqual({ paneId, reason: null });
  expect(await app.invoke("resize_shell_pane", { paneId, cols: 100, rows: 30 })).toBeNull();
});

test("the startup command is typed once, and triggers answer in every pane, also under a reused id", async () => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const session = await app.connect(server, {
    startupCommand: "echo started$((1+1)); echo x >> starts",
    loginTriggers: [{ expect: "Question 2:", send: "echo answered$((2+2))", maskSecret: true }],
  });
  const pane = await app.openPane(session);
  await pane.waitForText("started2");
  await app.invoke("open_shell_pane", { sessionId: session.sessionId, paneId: pane.id, cols: 80, rows: 24 });
  expect(app.events("terminal-closed")).toEqual([{ paneId: pane.id, reason: null }]);
  await pane.write("echo Question $((1+1)):\n");
  await pane.waitForText("answered4");
  expect(await pane.run("wc -l < starts")).toBe("1");
});
