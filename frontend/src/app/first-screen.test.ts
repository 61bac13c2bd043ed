import { expect, test } from "vitest";
import { backend, defaultUiSettings } from "@/platform";
import { askEarly, earlyCommands } from "@/platform/early-requests";
import { installFakeDesktop } from "@/platform/fake-desktop";
import { appStore } from "@/store";
import { prepareFirstScreen } from "./first-screen";

test("the start takes every answer that the page asked for early, asks for none again, and none once it is drawn", async () => {
  const { calls } = installFakeDesktop((command) => {
    if (command === "get_settings") return defaultUiSettings;
    if (command === "get_vault_lock_status") return false;
    if (command === "list_hosts") return [{ id: "saved" }];
    if (command === "get_maker_account") return { loggedIn: false };
    if (command === "list_snippets") throw "unreadable";
    return [];
  });
  askEarly(earlyCommands, []);
  const early = window.__TESSARON_EARLY__;
  await prepareFirstScreen();

  expect(early?.size).toBe(0);
  expect(window.__TESSARON_EARLY__).toBeUndefined();
  const sent = (name: string) => calls.filter(([command]) => command === name);
  for (const [command] of earlyCommands) expect(sent(command), command).toHaveLength(1);
  // A failed answer reaches its taker as a fresh one would.
  expect(appStore.getState()).toMatchObject({ initialized: true, hosts: [{ id: "saved" }], snippets: [] });

  await backend.listHosts();
  expect(sent("list_hosts")).toHaveLength(2);
});
