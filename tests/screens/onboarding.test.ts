import { expect, test } from "vitest";
import { openInChromium } from "../support/screen";

test.each([
  ["Add Your First Server", { css: "[role=dialog] form" }],
  ["Configure AI / MCP Plugins", { css: "[role=dialog] [aria-selected=true]", text: "MCP" }],
  ["先体验内置沙箱演示终端", { css: "[data-pane-id]" }],
  ["Start Exploring", "暂无匹配的服务器"],
])("onboarding ends for good with %s", async (choice, next) => {
  const settings = { privacyConsentAccepted: true, locale: "en-US", theme: "obsidian" };
  const ui = await openInChromium({ firstRun: true, settings });
  await ui.find(choice);
  await ui.screenshot("onboarding in the dark");
  await ui.click(choice);
  await ui.waitForGone("Welcome to Tessaron Workbench");
  await ui.waitFor(next);
  expect(await ui.backend.invoke("get_settings")).toMatchObject({ onboardingCompleted: true });
});

test("the demo terminal that onboarding opens takes the keyboard", async () => {
  const ui = await openInChromium({ firstRun: true, settings: { privacyConsentAccepted: true } });
  await ui.click("先体验内置沙箱演示终端");
  await ui.waitFor({ css: "[data-pane-id]" });
  const typingGoesToTerminal = () => ui.evaluate(() => document.activeElement?.closest(".xterm") !== null);
  await expect.poll(typingGoesToTerminal).toBe(true);
});
