import { expect, test } from "vitest";
import { backend } from ".";
import { installFakeDesktop } from "./fake-desktop";

test.each<[() => Promise<unknown>, string, object]>([
  [
    () => backend.writeShellPane("ssh", "p", "x", "utf-8"),
    "write_shell_pane",
    { paneId: "p", data: "x", encoding: null },
  ],
  [
    () => backend.writeShellPane("ssh", "p", "x", "gbk"),
    "write_shell_pane",
    { paneId: "p", data: "x", encoding: "gbk" },
  ],
  [
    () => backend.openShellPane("local", "local-1", "p", 80, 24),
    "open_local_pane",
    { paneId: "p", cols: 80, rows: 24, shell: null },
  ],
  [() => backend.probeHostsTcp([]), "probe_hosts_tcp", { hostIds: null, timeoutMs: 2000 }],
  [() => backend.setAppLockPin("", "old"), "set_app_lock_pin", { newPin: null, currentPin: "old" }],
  [() => backend.exportSshConfig(), "export_ssh_config", { hostIds: null, sessionId: null, includeNotes: true }],
  [() => backend.openUrl("  HTTPS://example.com "), "shell:open_url", { url: "HTTPS://example.com" }],
  [() => backend.openUrl("mailto:ops@example.com"), "shell:open_url", { url: "mailto:ops@example.com" }],
])("arguments take the back end's form (%#)", async (call, command, args) => {
  const { calls } = installFakeDesktop();
  await call();
  expect(calls).toEqual([[command, args]]);
});

test("demo sessions, local sessions and foreign schemes never reach the desktop", async () => {
  const { calls } = installFakeDesktop();
  expect((await backend.sftpListDir("ssh", "demo-1", "/")).entries).not.toEqual([]);
  expect(await backend.listDockerContainers("local", "local-1")).not.toEqual([]);
  await backend.listTunnels("demo-1");
  await backend.disconnectSession("demo-1");
  await backend.disconnectSession("local-1");
  await backend.openUrl("file:///etc/passwd");
  await backend.openUrl("javascript:alert('https://')");
  await backend.openUrl("tel:123");
  expect(calls).toEqual([]);
});

test("the list of all tunnels has the back end's, then the demo's", async () => {
  installFakeDesktop(() => [{ id: "real" }]);
  const route = { kind: "dynamic", localHost: "127.0.0.1", localPort: 1081, remoteHost: "", remotePort: 0 } as const;
  const { id } = await backend.createTunnel({ sessionId: "demo-1", ...route });
  const ids = (await backend.listTunnels()).map((tunnel) => tunnel.id);
  await backend.stopTunnel(id);
  expect(ids[0]).toBe("real");
  expect(ids).toContain(id);
});

test("a streamed reply hears only its own chunks and stops listening after a failure", async () => {
  const { listeners } = installFakeDesktop((_, { streamId }) => {
    listeners.emit("ai-stream-chunk", { streamId: "other", delta: "no" });
    for (const delta of ["a", "", "b"]) listeners.emit("ai-stream-chunk", { streamId, delta });
    throw "stream broke";
  });
  const deltas: string[] = [];
  await expect(backend.aiChatStream({ prompt: "?" }, (delta) => deltas.push(delta))).rejects.toBe("stream broke");
  expect(deltas).toEqual(["a", "b"]);
  expect(listeners.isEmpty).toBe(true);
});

test("terminal output arrives as bytes until unsubscribed", async () => {
  const { listeners } = installFakeDesktop();
  const seen: number[][] = [];
  const stop = await backend.subscribeTerminalData(({ data }) => seen.push([...data]));
  for (const payload of [{ dataB64: "AP8=" }, { data: [1, 2] }, {}])
    listeners.emit("terminal-data", { paneId: "p", ...payload });
  stop();
  listeners.emit("terminal-data", { paneId: "p", data: [3] });
  expect(seen).toEqual([
    [0, 255],
    [1, 2],
  ]);
});

test("a text is written only where the user chose to save it", async () => {
  const choices = [null, "/chosen.txt"];
  const { calls } = installFakeDesktop((command) => (command === "shell:save_dialog" ? choices.shift() : null));
  expect(await backend.saveTextWithPicker("a.txt", "text")).toBeNull();
  expect(await backend.saveTextWithPicker("a.txt", "text")).toBe("/chosen.txt");
  expect(calls.filter(([command]) => command === "save_text_to_path")).toEqual([
    ["save_text_to_path", { path: "/chosen.txt", content: "text" }],
  ]);
});

test("a browser refuses what needs a back end", async () => {
  await expect(backend.connectHost("h")).rejects.toThrow("Command connect_host requires desktop or HarmonyOS runtime");
  await expect(backend.openDataDir()).rejects.toThrow("打开本地配置文件夹仅在桌面客户端中可用");
});
