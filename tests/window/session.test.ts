import { expect, test } from "vitest";
import { residentBytes, startSshd } from "../support";
import { openWindow } from "../support/screen";

async function openTerminal() {
  const server = await startSshd();
  const ui = await openWindow({
    settings: { autoAcceptUnknownHostKey: true },
    prepare: (backend) => backend.saveHost(server, { name: "web-1" }),
  });
  await ui.click("web-1");
  await ui.waitForText("test$");
  await ui.click({ css: ".xterm-screen" });
  return { server, ui };
}

test("closing the window says goodbye to the server", async () => {
  const { server, ui } = await openTerminal();
  await ui.type("echo $((6 * 7))-done\n");
  await ui.waitForText("42-done");
  await ui.click("关闭");
  await ui.waitForExit();
  await server.process.waitForOutput("Received disconnect");
});

test("a flood neither piles up in the program nor deafens it", async () => {
  const { ui } = await openTerminal();
  const before = residentBytes(ui.pid, "heap");
  await ui.type("seq 1 1000000000\n");
  await ui.waitForText(/^\d{5,}$/m);
  // A page this busy cannot even ask for a pause.
  await ui.evaluate(() => {
    for (const end = Date.now() + 3000; Date.now() < end; );
  });
  expect(residentBytes(ui.pid, "heap") - before).toBeLessThan(64 << 20);
  await ui.press("Control+c");
  await ui.type("echo $((6 * 7))-done\n");
  await ui.waitForText("42-done");
});
