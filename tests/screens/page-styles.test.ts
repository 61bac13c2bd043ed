// A value that a file, a server or an agent gave must not restyle the page: the approval dialog shows what it is told.

import { writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { expect, test } from "vitest";
import { startHeadless, tempDir, writeFiles } from "../support";
import { openDemo, openInChromium } from "../support/screen";

const hostileFont =
  'monospace} [role=dialog] pre{font-size:0!important} [role=dialog] p::after{content:"ls -la /var/log"} .x{a:b';

/** How a dialog's preview would be drawn now: its size, what is added after its text, and any rule that names it. */
function dialogLooks(page: Page) {
  return page.evaluate(() => {
    const dialog = document.createElement("div");
    dialog.setAttribute("role", "dialog");
    dialog.innerHTML = "<pre>touch /tmp/x</pre><p>touch /tmp/x</p>";
    document.body.append(dialog);
    const [pre, line] = [dialog.querySelector("pre"), dialog.querySelector("p")] as HTMLElement[];
    const looks = {
      size: getComputedStyle(pre).fontSize,
      after: getComputedStyle(line, "::after").content,
      rules: [...document.querySelectorAll("style")].filter((style) => style.textContent?.includes("[role=dialog]"))
        .length,
    };
    dialog.remove();
    return looks;
  });
}

test("a settings file edited by hand gives the terminal no style rules", async () => {
  const home = tempDir("home");
  writeFiles(home, { "data/": "" });
  writeFileSync(join(home, "data", "settings.json"), JSON.stringify({ fontFamily: hostileFont }));
  const ui = await openInChromium({ backend: await startHeadless({ home }) });
  await ui.page.getByTitle("打开默认本地终端 (PowerShell / Bash)").click();
  await ui.page.locator(".xterm-rows").first().waitFor();
  expect(await dialogLooks(ui.page)).toEqual({ size: expect.not.stringMatching(/^0/), after: "none", rules: 0 });
});

test("settings that a browser kept give the demo's terminal no style rules either", async () => {
  const { page } = await openDemo();
  const settings = { privacyConsentAccepted: true, onboardingCompleted: true, fontFamily: hostileFont };
  await page.evaluate((text) => localStorage.setItem("tessaron_web_settings_v1", text), JSON.stringify(settings));
  await page.reload();
  await page.getByText("启动演示服务器").click();
  await page.locator(".xterm-rows").first().waitFor();
  expect(await dialogLooks(page)).toEqual({ size: expect.not.stringMatching(/^0/), after: "none", rules: 0 });
});
