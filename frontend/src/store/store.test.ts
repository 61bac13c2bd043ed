import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, onTestFinished, test, vi } from "vitest";
import { followBackendEvents } from "@/app/backend-events";
import { PaneLink } from "@/features/terminal/pane-link";
import { type PaneStreamState, paneStreams } from "@/features/terminal/pane-streams";
import { type AppSettings, defaultUiSettings, type QuickConnectRequest, type TransferTask } from "@/platform";
import { installFakeDesktop } from "@/platform/fake-desktop";
import { appStore, terminalLeaves } from ".";

const state = appStore.getState;
const leaves = () => state().tabs.flatMap(terminalLeaves);
const toasts = () => toast.getHistory().map((entry) => ("title" in entry ? entry.title : ""));
const request: QuickConnectRequest = { host: "web", port: 22, username: "ops", authType: "agent", encoding: "gbk" };

/** A back end that keeps settings and SSH sessions. A command named in `refusals` fails with that text. */
function startBackend(settings: Partial<AppSettings> = {}) {
  const fake = {
    settings: { ...defaultUiSettings, ...settings },
    refusals: {} as Record<string, string>,
    live: new Set<string>(),
  };
  let connections = 0;
  const { calls, listeners } = installFakeDesktop((command, args) => {
    if (fake.refusals[command]) throw fake.refusals[command];
    if (command === "save_settings") fake.settings = args.settings;
    if (command.endsWith("_settings")) return fake.settings;
    if (command === "get_vault_lock_status") return "list_hosts" in fake.refusals;
    if (command === "list_hosts") return [{ id: "saved" }];
    if (command === "disconnect_session") fake.live.delete(args.sessionId);
    if (command === "list_active_ssh_sessions") return [...fake.live].map((sessionId) => ({ ...request, sessionId }));
    if (command !== "quick_connect") return [];
    const sessionId = `session-${++connections}`;
    if (!args.req.protocol) fake.live.add(sessionId);
    return { sessionId, homeDir: "/home/ops" };
  });
  onTestFinished(followBackendEvents());
  const sent = (command: string) => calls.filter(([name]) => name === command).map(([, args]) => args);
  return Object.assign(fake, { sent, emit: listeners.emit.bind(listeners) });
}

beforeEach(() => {
  appStore.setState(appStore.getInitialState(), true);
  paneStreams.clear();
  vi.useFakeTimers();
});
afterEach(() => void vi.useRealTimers());

describe("settings and the lock", () => {
  test("a locked start keeps the stored settings, and the hosts come after unlocking", async () => {
    const backend = startBackend({ fontSize: 17, appLockPinHash: "set" });
    backend.refusals.list_hosts = "VAULT_LOCKED: unlock first";
    await state().bootstrap();
    expect(state()).toMatchObject({ initialized: true, appLocked: true, hosts: [], settings: { fontSize: 17 } });
    expect(toasts().join()).not.toContain("初始化失败");

    backend.refusals = {};
    backend.emit("vault-lock-changed", false);
    await vi.waitFor(() => expect(state()).toMatchObject({ appLocked: false, hosts: [{ id: "saved" }] }));

    backend.refusals.quick_connect = "VAULT_LOCKED: unlock first";
    await state().quickConnect(request);
    expect(state().appLocked).toBe(true);
  });

  test("settings that were never loaded are never saved", async () => {
    const backend = startBackend({ fontSize: 17 });
    backend.refusals.get_settings = "unreadable";
    await state().bootstrap();
    expect(toasts()).toContain("初始化失败: unreadable");
    await expect(state().updateSettings({ theme: "amber" })).rejects.toBe("unreadable");
    backend.refusals = {};
    await state().updateSettings({ theme: "amber" });
    expect(backend.sent("save_settings")).toMatchObject([{ settings: { theme: "amber", fontSize: 17 } }]);
  });

  test("overlapping changes all take effect", async () => {
    const backend = startBackend();
    const { updateSettings, cycleUiTheme, toggleSftpBookmark, refreshSettingsFromBackend } = state();
    const bookmarks = ["/a", "/b", "/a"].map((path) => toggleSftpBookmark("host", path));
    await Promise.all([
      ...bookmarks,
      updateSettings({ mcp: { port: 1 } }),
      refreshSettingsFromBackend(),
      cycleUiTheme(),
      cycleUiTheme(),
    ]);
    const expected = { theme: "amber", mcp: { port: 1, allowExec: true }, sftpBookmarks: { host: ["/b"] } };
    expect([backend.settings, state().settings]).toMatchObject([expected, expected]);
  });
});

describe("tabs and panes", () => {
  test("two quick closes both take effect, and a session ends with its last user", async () => {
    const backend = startBackend();
    await state().quickConnect(request);
    state().splitActivePane("horizontal");
    state().splitActivePane("vertical");
    const [{ id }] = state().tabs;
    const [first, second, third] = leaves();
    await Promise.all([state().closePane(id, first.paneId), state().closePane(id, third.paneId)]);
    expect(state().tabs).toMatchObject([{ root: second, activePaneId: second.paneId }]);

    state().openSftpTab();
    state().openSftpTab();
    await state().closePane(id, second.paneId);
    expect(state().tabs).toMatchObject([{ title: "SFTP · ops@web" }]);
    expect(backend.live.size).toBe(1);
    await state().closeAllTabs();
    expect([backend.live.size, state().sessions, state().activeTabId]).toEqual([0, {}, null]);
  });

  test("a telnet pane is duplicated instead of split, and a serial one is neither", async () => {
    startBackend();
    for (const protocol of ["serial", "telnet"] as const) {
      await state().quickConnect({ ...request, protocol });
      state().splitActivePane("horizontal");
    }
    await vi.waitFor(() => expect(state().tabs.map((tab) => tab.protocol)).toEqual(["serial", "telnet", "telnet"]));
    expect(leaves()).toHaveLength(3);
  });

  test("sending skips locked panes and tells whether the text arrived", async () => {
    const backend = startBackend();
    expect(await state().sendCommandToScope("ls", "all", true)).toBe(false);
    await state().quickConnect(request);
    state().splitActivePane("horizontal");
    state().togglePaneLock();
    expect(await state().sendCommandToScope("pwd", "pane", true)).toBe(false);
    expect(await state().sendCommandToScope(" ls ", "tab", true)).toBe(true);
    expect(backend.sent("write_shell_pane")).toEqual([{ paneId: leaves()[0].paneId, data: " ls \r", encoding: "gbk" }]);
    expect(JSON.parse(localStorage.getItem("tessaron_cmd_history_v1") ?? "")).toEqual(["ls", "pwd"]);
  });
});

describe("sessions", () => {
  test("the sync keeps what only the page knows, and leaves telnet alone", async () => {
    const backend = startBackend();
    for (const protocol of [undefined, undefined, "telnet"] as const)
      await state().quickConnect({ ...request, protocol });
    backend.live.delete("session-2");
    backend.live.add("elsewhere");
    await state().syncActiveBackendSessions();
    expect(state().sessions).toMatchObject({
      "session-1": { status: "connected", encoding: "gbk", quickConnectReq: request, label: "ops@web" },
      "session-2": { status: "disconnected" },
      "session-3": { status: "connected", protocol: "telnet" },
      elsewhere: { status: "connected" },
    });
  });

  test("automatic reconnection tries after 2, 4 and 8 seconds, and starts afresh after a success", async () => {
    const backend = startBackend({ autoReconnect: true });
    await state().loadSettings();
    await state().quickConnect(request);
    const attemptsAfter = async (ms: number) => {
      await vi.advanceTimersByTimeAsync(ms);
      return backend.sent("quick_connect").length - 1;
    };
    backend.refusals.quick_connect = "refused";
    backend.emit("terminal-closed", leaves()[0]);
    const counts = [];
    for (const ms of [1999, 1, 3999, 1, 7999, 1, 60_000]) counts.push(await attemptsAfter(ms));
    expect(counts).toEqual([0, 1, 1, 2, 2, 3, 3]);

    backend.refusals = {};
    await state().reconnectPane(state().tabs[0].id, leaves()[0].paneId);
    backend.emit("terminal-closed", leaves()[0]);
    expect(await attemptsAfter(2000)).toBe(5);
    expect(leaves()).toMatchObject([{ status: "connected", reconnectNonce: 2 }]);
    expect(Object.keys(state().sessions)).toEqual([...backend.live]);
  });

  test("reconnecting moves one pane only, and the late end of its old shell does not mark the new one", async () => {
    const backend = startBackend();
    await state().quickConnect(request);
    state().splitActivePane("horizontal");
    const { paneId } = leaves()[1];
    paneStreams.set(paneId, { link: new PaneLink("ssh", paneId, 0, Promise.resolve()) } as PaneStreamState);
    const reconnecting = state().reconnectPane(state().tabs[0].id, paneId);
    await vi.advanceTimersByTimeAsync(500);
    backend.emit("terminal-closed", { paneId });
    await reconnecting;
    expect(leaves().map(({ sessionId, status }) => `${sessionId} ${status}`)).toEqual([
      "session-1 connected",
      "session-2 connected",
    ]);
    expect(backend.live.size).toBe(2);
  });

  test("a pane closed while it reconnects leaves no session behind", async () => {
    const backend = startBackend();
    await state().quickConnect(request);
    await Promise.all([state().reconnectPane(state().tabs[0].id, leaves()[0].paneId), state().closeAllTabs()]);
    expect([backend.live.size, state().sessions]).toEqual([0, {}]);
  });
});

test("transfer progress is batched, and opens the drawer only when a transfer starts", () => {
  const backend = startBackend();
  const report = (taskId: string, status: TransferTask["status"]) =>
    backend.emit("transfer-progress", { taskId, status, direction: "upload" });
  report("a", "running");
  expect(state().transfers).toEqual([]);
  vi.advanceTimersByTime(200);
  expect(state().transferDrawerOpen).toBe(true);

  state().setTransferDrawerOpen(false);
  report("a", "running");
  report("b", "running");
  report("b", "completed");
  expect(state()).toMatchObject({
    transfers: [{ taskId: "b", status: "completed" }, { taskId: "a" }],
    transferDrawerOpen: false,
    sftpRefreshTick: 1,
  });
});

test("a transfer that ends unfinished shows how far it got", () => {
  const backend = startBackend();
  const report = (status: TransferTask["status"], bytesTransferred: number) =>
    backend.emit("transfer-progress", {
      taskId: "t",
      status,
      direction: "download",
      bytesTransferred,
      totalBytes: 100,
    });
  report("running", 44);
  vi.advanceTimersByTime(200);
  report("cancelled", 0);
  vi.advanceTimersByTime(200);
  expect(state().transfers).toMatchObject([{ status: "cancelled", bytesTransferred: 44 }]);
});
