// Runs what the package has installed, as a new user would. `scripts/check-package` calls it.

import assert from "node:assert/strict";
import product from "../product.json" with { type: "json" };
import { privateEnvironment, run, startSshd, tempDir } from "../tests/support";
import { openScope } from "../tests/support/cleanup";
import { Agent, enableMcp } from "../tests/support/mcp";
import { Display } from "../tests/support/screen/display";
import { NativeWindow } from "../tests/support/screen/native-window";

async function tryInstalled(): Promise<void> {
  const files = (await run("dpkg", ["--listfiles", "tessaron"])).split("\n");
  assert.deepEqual(
    files.filter((file) => file.startsWith("/usr/bin/")),
    ["/usr/bin/tessaron", "/usr/bin/tessaron-mcp"],
  );
  assert.equal(await run("/usr/bin/tessaron-mcp", ["--version"]), `tessaron-mcp ${product.version}\n`);

  const [display, server] = await Promise.all([Display.start(), startSshd()]);
  const home = tempDir("home");
  const window = await NativeWindow.launch(display, home, { ...privateEnvironment(home), ...display.env });
  // By this name the desktop matches the window with its entry and icon.
  assert.match(await display.property(window.id, "WM_CLASS"), /"tessaron"/);

  const app = window.backend;
  const pane = await app.openPane(await app.connect(server));
  assert.equal(await pane.run("echo $HOME"), server.home);

  await enableMcp(app);
  const agent = await Agent.overStdio(window.dataDir, "--require-desktop");
  assert.notEqual((await agent.client.listTools()).tools.length, 0);
}

const cleanUp = openScope();
await tryInstalled().finally(cleanUp);
console.log("The installed programs work.");
