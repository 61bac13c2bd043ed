/** Typing into a session's terminal, from the main window or from the detached one, which has no terminals. */
import { appStore, selectActiveTab, terminalLeaves } from "@/store";

/** For a new tab to open its shell. */
const newTabDelayMs = 350;
const answerLimitMs = 10_000;
const channelName = "terminal-commands";

interface Request {
  id: number;
  sessionId: string;
  command: string;
}

interface Answer {
  answers: number;
  error?: string;
}

const store = appStore.getState;

/** Shows the session's terminal, opening one if need be, and runs the command there. */
export async function typeInTerminal(sessionId: string, command: string): Promise<void> {
  const tabCount = store().tabs.length;
  store().openTerminalForSession(sessionId);
  const tab = selectActiveTab(store());
  const leaves = (tab ? terminalLeaves(tab) : []).filter((leaf) => leaf.sessionId === sessionId);
  const leaf = leaves.find(({ paneId }) => paneId === tab?.activePaneId) ?? leaves[0];
  if (!leaf) throw "请先打开或连接一个终端会话";
  if (store().lockedPanes[leaf.paneId]) throw "目标终端窗格已锁定输入，请先解锁 (Alt+L)";
  if (store().tabs.length > tabCount) await new Promise((resolve) => setTimeout(resolve, newTabDelayMs));
  await store().writeToPanes([leaf], `${command}\r`);
}

/** `typeInTerminal`, done by the main window. */
export function typeInMainWindow(sessionId: string, command: string): Promise<void> {
  const channel = new BroadcastChannel(channelName);
  const request: Request = { id: Math.random(), sessionId, command };
  return new Promise<void>((resolve, reject) => {
    setTimeout(reject, answerLimitMs, "请先打开或连接一个终端会话");
    channel.onmessage = ({ data }: MessageEvent<Answer>) => {
      if (data.answers === request.id) data.error ? reject(data.error) : resolve();
    };
    channel.postMessage(request);
  }).finally(() => channel.close());
}

/** The main window's side of `typeInMainWindow`. Returns the function that ends it. */
export function serveTerminalCommands(): () => void {
  const channel = new BroadcastChannel(channelName);
  channel.onmessage = async ({ data: { id, sessionId, command } }: MessageEvent<Request>) => {
    if (!command) return;
    if (!store().sessions[sessionId]) await store().syncActiveBackendSessions();
    const error = await typeInTerminal(sessionId, command).then(() => undefined, String);
    channel.postMessage({ answers: id, error } satisfies Answer);
  };
  return () => channel.close();
}
