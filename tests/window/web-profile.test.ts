// What the web view keeps for the page, typed commands among it, is the user's alone.

import { statSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { openWindow } from "../support/screen";

test("the web view's profile is a folder of the user's alone, even apart from the data folder", async () => {
  const ui = await openWindow();
  await ui.waitForText("添加第一台主机");
  expect(statSync(join(ui.dataDir, "webview")).mode & 0o777).toBe(0o700);
});
