import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { backend, getHarmonyPlatformInfo, isHarmonyMobileDevice } from ".";
import type { HarmonyBridge } from "./runtime";

let queue: unknown[] = [];
const post = (type: string, payload: unknown) => queue.push({ type, payload });
const poll = () => vi.advanceTimersByTimeAsync(16);

function installBridge(members: Partial<HarmonyBridge>) {
  window.__TESSARON_OHOS__ = { pollEvents: () => JSON.stringify(queue.splice(0)), ...members };
}

beforeEach(() => void vi.useFakeTimers());
afterEach(() => {
  expect(vi.getTimerCount(), "the poller stops when nothing waits").toBe(0);
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  delete window.__TESSARON_OHOS__;
  queue = [];
});

test("results find their commands in any order, once", async () => {
  const ids: string[] = [];
  installBridge({ startCommand: (id) => void ids.push(id) });
  const outcomes = Promise.allSettled([backend.getDataDir(), backend.listHosts(), backend.listSnippets()]);
  post("cmd-result", { id: "cmd-unknown-0", ok: true });
  post("ohos-dialog-result", { id: ids[0], ok: false });
  post("cmd-result", { id: ids[2], ok: false });
  post("cmd-result", { id: ids[1], ok: false, error: "VAULT_BUSY" });
  post("cmd-result", { id: ids[0], ok: true, data: "/data" });
  post("cmd-result", { id: ids[0], ok: false });
  await poll();
  expect(await outcomes).toMatchObject([
    { value: "/data" },
    { reason: new Error("VAULT_BUSY") },
    { reason: new Error("OHOS command failed") },
  ]);
});

test.each<[string, Partial<HarmonyBridge>]>([
  ["OHOS command rejected: list_hosts", { startCommand: () => '{"ok":false}' }],
  ["no way", { startCommand: () => '{"ok":false,"error":"no way"}' }],
  ["JSON", { startCommand: () => "{" }],
  ["OHOS command failed: list_hosts", { invokeCommand: async () => "{}" }],
])("a refusal at once rejects with %j", async (message, members) => {
  installBridge(members);
  await expect(backend.listHosts()).rejects.toThrow(message);
});

test("a host without startCommand is asked directly", async () => {
  installBridge({ invokeCommand: (command, args) => JSON.stringify({ ok: true, data: `${command} ${args}` }) });
  expect(await backend.exportXshellXsh("h1")).toBe('export_xshell_xsh {"hostId":"h1"}');
});

test("events keep their order past a broken batch and a handler that throws", async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  installBridge({ pollEvents: vi.fn(() => JSON.stringify(queue.splice(0))).mockReturnValueOnce("[{") });
  const seen: string[] = [];
  const stops = await Promise.all([
    backend.subscribeSftpSelectSession(() => {
      throw new Error("broken handler");
    }),
    backend.subscribeSftpSelectSession((id) => seen.push(id)),
  ]);
  for (const payload of ["a", 5, "b"]) post("sftp-select-session", payload);
  await poll();
  await poll();
  expect(seen).toEqual(["a", "", "b"]);
  for (const stop of stops) stop();
});

test("dialogs answer through the queue, and the page stands in for what the host lacks", async () => {
  const clipboard = { readText: async () => "from the page", writeText: vi.fn(async () => {}) };
  vi.stubGlobal("navigator", { clipboard });
  installBridge({
    startPickFiles: (id, options) =>
      void post("ohos-dialog-result", { id, ok: true, paths: options.includes("xsh") ? ["/a.xsh"] : [] }),
    startReadClipboard: (id) => void post("ohos-dialog-result", { id, ok: false }),
    copyText: () => false,
  });
  const answers = Promise.all([
    backend.pickXshFiles(),
    backend.pickPrivateKeyFile(),
    backend.readText(),
    backend.openSftpWindow(),
    backend.lockVault(),
  ]);
  await poll();
  expect(await answers).toEqual([["/a.xsh"], null, "from the page", "fallback-tab", true]);
  await backend.copyText("text");
  expect(clipboard.writeText).toHaveBeenCalledWith("text");
});

test("platform information that cannot be read is null", () => {
  installBridge({ getPlatformInfo: () => "not JSON" });
  expect([getHarmonyPlatformInfo(), isHarmonyMobileDevice()]).toEqual([null, false]);
  installBridge({ getPlatformInfo: () => '{"deviceType":"phone"}' });
  expect(isHarmonyMobileDevice()).toBe(true);
});
