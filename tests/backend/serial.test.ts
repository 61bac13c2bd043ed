import { existsSync, rmSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { type Json, Process, run, startHeadless, tempDir, waitFor } from "../support";

/** A pty at `path` stands for the port; the device at its far end is the process's input and output. */
async function plugIn(path = join(tempDir("serial"), "port")) {
  rmSync(path, { force: true });
  const device = new Process("socat", [`pty,link=${path}`, "stdio"]);
  await waitFor(() => existsSync(path));
  return { path, device };
}

function request(host: string, fields: Json = {}) {
  return { req: { protocol: "serial", host, port: 0, username: "", authType: "password", ...fields } };
}

test("a pane talks over a line that is set up as the host says", async () => {
  const [app, { path, device }] = await Promise.all([startHeadless(), plugIn()]);
  const line = { serialBaud: 9600, serialStopBits: 2, serialParity: "odd", serialFlowControl: "rts/cts" };
  const session = await app.invoke("quick_connect", request(` ${path} `, { ...line, startupCommand: "ATZ" }));
  expect(session.homeDir).toBe(`serial://${path}?baud=9600`);
  const modes = (await run("stty", ["-a", "-F", path])).split(/[\s;]+/);
  expect(modes).toEqual(expect.arrayContaining(["9600", "cstopb", "parodd", "crtscts", "-ixon", "-echo", "-opost"]));

  const pane = await app.openPane(session);
  await device.waitForOutput("ATZ\r\n");
  await pane.write("ATI\r\x03\n");
  await device.waitForOutput("ATI\r\x03\n");
  device.child.stdin.write("modem\r\x13\x03\nOK");
  await pane.waitForText("OK");
  expect(String(pane.bytes)).toBe("modem\r\x13\x03\nOK");
  expect(await pane.resize(100, 40)).toBeNull();
});

test("the port has one holder, and is free the moment that one lets go", async () => {
  const [app, { path, device }] = await Promise.all([startHeadless(), plugIn()]);
  const unused = await app.invoke("quick_connect", request(path));
  expect(await app.failure("quick_connect", request(path))).toBe(
    `failed opening serial port '${path}' @ 115200 baud: Device or resource busy`,
  );
  await app.invoke("disconnect_session", unused);

  const session = await app.invoke("quick_connect", request(path));
  const first = await app.openPane(session);
  await expect(app.openPane(session)).rejects.toThrow(`failed reopening serial port ${path}: `);
  await first.close();
  const second = await app.openPane(session);
  expect(await first.waitForClose()).toBe("serial port closed");
  await app.invoke("open_shell_pane", { ...session, paneId: second.id, cols: 80, rows: 24 });
  await second.write("again");
  await device.waitForOutput("again");

  await app.invoke("disconnect_session", session);
  await app.invoke("quick_connect", request(path));
});

test("a device that vanishes ends its pane, and the session takes it back", async () => {
  const [app, { path, device }] = await Promise.all([startHeadless(), plugIn()]);
  const session = await app.invoke("quick_connect", request(path));
  const pane = await app.openPane(session);
  await device.kill();
  // The system may hand the same pty to another test.
  rmSync(path);
  expect(await pane.waitForClose()).toBe("serial port closed");
  await expect(app.openPane(session)).rejects.toThrow(`failed reopening serial port ${path}: No such file`);

  const back = await plugIn(path);
  await (await app.openPane(session)).write("hello");
  await back.device.waitForOutput("hello");
});

test("ports are listed by path and name", async () => {
  const app = await startHeadless();
  for (const { path, label } of await app.invoke("list_serial_ports")) expect(path).toBe(`/dev/${label}`);
});
