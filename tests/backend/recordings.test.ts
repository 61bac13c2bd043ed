import { existsSync, readFileSync, truncateSync, utimesSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { privateEnvironment, run, startHeadless, startSshd, tempDir, writeFiles } from "../support";

async function openRecordedPane() {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  await app.updateSettings({ autoRecordSessions: true });
  const session = await app.connect(server, { name: "web..1" });
  const pane = await app.openPane(session, { cols: 90, rows: 20 });
  const [info] = await app.invoke("list_session_recordings");
  return { app, session, pane, info, path: join(app.dataDir, "recordings", info.fileName) };
}

/** What asciinema shows of a recording. It insists on a terminal, which socat provides. */
function play(path: string): Promise<string> {
  const player = `EXEC:asciinema play --speed 100 ${path},pty,setsid,ctty`;
  return run("socat", ["-u", player, "-"], { env: privateEnvironment(tempDir("player")) });
}

test("a pane is recorded from its opening to its end, without the password, and asciinema plays it", async () => {
  const { app, session, pane, info, path } = await openRecordedPane();
  expect(info).toMatchObject({ title: session.hostLabel, width: 90, height: 20 });
  await pane.run(String.raw`printf '\344\270'; sleep 0.1; printf '\255文\n'`);
  // What is written after the prompt on its line may be the answer's echo, so the count goes on a line of its own.
  await pane.write("read -s -p Pass''word:; echo; echo got-$(expr length $REPLY)\r");
  await pane.waitForText("Password:");
  for (const key of "z9q\r") await pane.write(key);
  await pane.waitForText("got-3");
  await pane.resize(100, 3);
  await pane.write("exit\r");
  await pane.waitForClose();
  expect(await app.invoke("stop_pane_recording", { paneId: pane.id })).toBeNull();

  const text: string = await app.invoke("read_session_recording", { fileName: info.fileName });
  const [header, ...lines] = text.trimEnd().split("\n");
  expect(header).toBe(
    `{"env":{"TERM":"xterm-256color"},"height":20,"timestamp":${info.createdAt},"title":"${info.title}","version":2,"width":90}`,
  );
  for (const line of lines) expect(line).toMatch(/^\[\d+\.\d{1,3},"[oir]","/);
  const textsOf = (code: string) => lines.map((line) => JSON.parse(line)).flatMap((e) => (e[1] === code ? e[2] : []));
  expect(textsOf("o").join("")).toContain("中文");
  expect(textsOf("i")).toEqual([expect.stringContaining("printf"), expect.stringContaining("read -s"), "exit\r"]);
  expect(textsOf("r")).toEqual(["100x5"]);
  expect(await play(path)).toMatch(/中文.*got-3/s);
});

test("a reopened pane gets a recording of its own, which a crash leaves playable to the last output", async () => {
  const { app, session, pane, info } = await openRecordedPane();
  await app.invoke("open_shell_pane", { sessionId: session.sessionId, paneId: pane.id, cols: 80, rows: 24 });
  await pane.run("echo $((6 * 7))-last");
  const names = (await app.invoke<{ fileName: string }[]>("list_session_recordings")).map((row) => row.fileName);
  const [second] = names.filter((name) => name !== info.fileName);
  await app.kill();
  expect(await play(join(app.dataDir, "recordings", second))).toContain("42-last");
});

test("the library lists, reads and deletes only recordings", async () => {
  const app = await startHeadless();
  expect(await app.invoke("list_session_recordings")).toEqual([]);
  const folder = writeFiles(join(app.dataDir, "recordings"), {
    "good.cast": '{"title":"Good","timestamp":2000,"width":80,"height":24}\n',
    "broken.cast": Buffer.of(0xff),
    "REC.CAST": "",
    "folder.cast/": "",
  });
  utimesSync(join(folder, "broken.cast"), 3000, 3000);
  expect(await app.invoke("list_session_recordings")).toEqual([
    { fileName: "broken.cast", title: "broken.cast", createdAt: 3000, sizeBytes: 1, width: 100, height: 30 },
    { fileName: "good.cast", title: "Good", createdAt: 2000, sizeBytes: 57, width: 80, height: 24 },
  ]);

  const good = join(folder, "good.cast");
  expect(await app.invoke("read_session_recording", { fileName: " good.cast " })).toBe(readFileSync(good, "utf8"));
  truncateSync(good, (64 << 20) + 1);
  const refusals = {
    "../recordings/good.cast": "invalid recording file name: ../recordings/good.cast",
    "REC.CAST": "invalid recording file name: REC.CAST",
    "gone.cast": "recording not found: gone.cast: ",
    "broken.cast": "failed reading recording broken.cast: ",
    "good.cast": "recording exceeds 64 MiB inline replay limit",
  };
  for (const [fileName, error] of Object.entries(refusals)) {
    expect(await app.failure("read_session_recording", { fileName })).toContain(error);
  }
  expect(await app.failure("delete_session_recording", { fileName: "../x.cast" })).toContain("invalid recording");
  for (const fileName of ["good.cast", "gone.cast"]) await app.invoke("delete_session_recording", { fileName });
  expect(existsSync(good)).toBe(false);
});
