import { copyFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { product } from "@/product";
import {
  freePort,
  LOOPBACK,
  Process,
  privateEnvironment,
  programPath,
  run,
  startHeadless,
  startSshd,
  tempDir,
  waitFor,
} from "../support";
import { Agent } from "../support/mcp";
import { openWindow, prepareDesktop } from "../support/screen";

test("alone in a folder it opens its window, listens on no port, and ends cleanly when told to", async () => {
  const { display, env } = await prepareDesktop();
  const copy = join(tempDir(), "tessaron");
  copyFileSync(programPath("tessaron"), copy);
  const inspector = {
    WEBKIT_INSPECTOR_SERVER: `${LOOPBACK}:${await freePort()}`,
    WEBKIT_INSPECTOR_HTTP_SERVER: `${LOOPBACK}:${await freePort()}`,
  };
  const program = new Process(copy, [], { env: { ...env, ...inspector }, cwd: "/" });
  await display.waitForWindow("^Tessaron$");

  const listeners = await run("ss", ["--listening", "--tcp", "--udp", "--numeric", "--processes"]);
  expect(program.tree().filter((pid) => listeners.includes(`pid=${pid},`))).toEqual([]);

  program.child.kill("SIGTERM");
  expect(await program.waitForExit(), program.output).toBe(0);
});

test("without a display it says so and exits", async () => {
  const program = new Process(programPath("tessaron"), [], { env: privateEnvironment(tempDir()) });
  await program.waitForOutput("cannot open a display");
  expect(await program.waitForExit()).toBe(1);
});

test("local storage survives a restart", async () => {
  const first = await openWindow();
  await first.evaluate(() => localStorage.setItem("kept", "是"));
  const second = await first.restart();
  expect(await second.evaluate(() => localStorage.getItem("kept"))).toBe("是");
});

test("a second start brings the first window forward, and a start that is refused says why", async () => {
  const first = await openWindow();
  const env = { ...privateEnvironment(first.home), ...first.display.env };
  await first.display.xdotool("windowminimize", "--sync", first.id);
  expect(await first.display.findWindow("^Tessaron$")).toBeUndefined();
  expect(await new Process(programPath("tessaron"), [], { env }).waitForExit()).toBe(0);
  expect(await first.display.waitForWindow("^Tessaron$")).toBe(first.id);

  await first.close();
  await first.waitForExit();
  // An idle bridge lets go of the folder when asked; a program of no known kind that holds both locks does not.
  const holding = [
    "import fcntl, os, sys, time",
    "os.umask(0o077)",
    "folder = sys.argv[1]",
    "beside = os.path.join(os.path.dirname(folder), '.' + os.path.basename(folder) + '.lock')",
    "locks = [open(path, 'a+') for path in (os.path.join(folder, '.tessaron.lock'), beside)]",
    "for lock in locks:",
    "    fcntl.flock(lock, fcntl.LOCK_EX)",
    "    lock.truncate(0)",
    "    lock.write(f'{os.getpid()} backup-tool\\n')",
    "    lock.flush()",
    "print('holding', flush=True)",
    "time.sleep(600)",
  ].join("\n");
  const holder = new Process("python3", ["-c", holding, first.dataDir], { env });
  await holder.waitForOutput("holding");
  const refused = new Process(programPath("tessaron"), [], { env });
  const dialog = await first.display.waitForWindow("^Tessaron cannot start$");
  await refused.waitForOutput(/data folder .* is in use by backup-tool \(process \d+\)/);
  expect(await first.display.findWindow("^Tessaron$")).toBeUndefined();
  await first.display.closeWindow(dialog);
  expect(await refused.waitForExit()).toBe(1);
  holder.child.kill("SIGTERM");
});

test("a start that waits for a long call of the bridge says so, and opens once the call has ended", async () => {
  const { display, home, env } = await prepareDesktop();
  const dataDir = join(home, ".local/share", product.identifier);
  const server = await startSshd();
  const seeder = await startHeadless({ home, dataDir });
  await seeder.saveHost(server, { name: "web" });
  await seeder.updateSettings({ mcp: { defaultPolicy: "allow", autoTrustKnownHosts: true } });
  await seeder.stop();
  const agent = await Agent.overStdio(dataDir);
  const [started, finished] = [join(server.home, "started"), join(server.home, "finished")];
  const call = agent.call("ssh_exec", { host_name: "web", command: `touch ${started}; sleep 5; touch ${finished}` });
  await waitFor(() => existsSync(started));

  const program = new Process(programPath("tessaron"), [], { env });
  await display.waitForWindow("^Tessaron is waiting for tessaron-mcp$");
  expect(existsSync(finished)).toBe(false);
  expect(await call).toMatchObject({ isError: false });
  await display.waitForWindow("^Tessaron$");
  expect(await display.findWindow("waiting for tessaron-mcp")).toBeUndefined();
  program.child.kill("SIGTERM");
  expect(await program.waitForExit(), program.output).toBe(0);
}, 60000);
