/** The page's side of the HarmonyOS bridge: results and events come from one queue, polled while anyone waits. */
import { Listeners, type Unsubscribe } from "./listeners";
import { type HarmonyBridge, harmonyBridge, type ImmediateReply } from "./runtime";

const POLL_INTERVAL_MS = 16;

export interface BridgeResult {
  id?: string;
  ok?: boolean;
  error?: string;
  data?: unknown;
  paths?: string[];
  path?: string;
  text?: string;
}

interface BridgeEvent {
  type: string;
  payload?: unknown;
}

const requestKinds = {
  cmd: { resultEvent: "cmd-result", failure: "OHOS command failed" },
  dlg: { resultEvent: "ohos-dialog-result", failure: "OHOS dialog failed" },
};
type RequestKind = keyof typeof requestKinds;

interface PendingRequest {
  kind: RequestKind;
  resolve(result: BridgeResult): void;
  reject(error: Error): void;
}

const pending = new Map<string, PendingRequest>();
const listeners = new Listeners();
let requestCount = 0;
let pollTimer: ReturnType<typeof setInterval> | undefined;

function startPolling() {
  if (harmonyBridge()) pollTimer ??= setInterval(poll, POLL_INTERVAL_MS);
}

function stopPollingIfIdle() {
  if (pending.size > 0 || !listeners.isEmpty) return;
  clearInterval(pollTimer);
  pollTimer = undefined;
}

function forget(id: string) {
  pending.delete(id);
  stopPollingIfIdle();
}

function takeEvents(): BridgeEvent[] {
  try {
    const events = JSON.parse(harmonyBridge()?.pollEvents() || "[]");
    return Array.isArray(events) ? events.filter(Boolean) : [];
  } catch {
    return [];
  }
}

function poll() {
  for (const { type, payload } of takeEvents()) {
    if (type === requestKinds.cmd.resultEvent) settle("cmd", payload ?? {});
    else if (type === requestKinds.dlg.resultEvent) settle("dlg", payload ?? {});
    else listeners.emit(type, payload);
  }
}

function settle(kind: RequestKind, result: BridgeResult) {
  const id = result.id ?? "";
  const request = pending.get(id);
  if (request?.kind !== kind) return;
  forget(id);
  if (result.ok) request.resolve(result);
  else request.reject(new Error(result.error || requestKinds[kind].failure));
}

function request(kind: RequestKind, refusal: string, start: (id: string) => ImmediateReply): Promise<BridgeResult> {
  return new Promise((resolve, reject) => {
    const id = `${kind}-${Date.now().toString(36)}-${++requestCount}`;
    pending.set(id, { kind, resolve, reject });
    startPolling();
    try {
      const reply: BridgeResult | null = JSON.parse(start(id) || "null");
      if (reply?.ok === false) throw new Error(reply.error || refusal);
    } catch (error) {
      forget(id);
      reject(error instanceof Error ? error : new Error(String(error)));
    }
  });
}

export async function runBridgeCommand(bridge: HarmonyBridge, command: string, args: object): Promise<unknown> {
  const argsJson = JSON.stringify(args);
  if (bridge.startCommand) {
    const start = (id: string) => bridge.startCommand?.(id, command, argsJson);
    return (await request("cmd", `OHOS command rejected: ${command}`, start)).data;
  }
  const reply: BridgeResult | null = JSON.parse((await bridge.invokeCommand?.(command, argsJson)) ?? "null");
  if (reply?.ok !== true) throw new Error(reply?.error || `OHOS command failed: ${command}`);
  return reply.data;
}

/** `start` hands the request id to one of the bridge's dialog members and returns what that returned. */
export function runBridgeDialog(start: (id: string) => ImmediateReply): Promise<BridgeResult> {
  return request("dlg", "OHOS dialog invocation failed", start);
}

export function subscribeBridgeEvent(type: string, handler: (payload: never) => void): Unsubscribe {
  const remove = listeners.add(type, handler);
  startPolling();
  return () => {
    remove();
    stopPollingIfIdle();
  };
}
