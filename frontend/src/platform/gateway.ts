/** The one road to the back end. Only the facade takes it. */
import type { CommandArgs, CommandName, CommandResult, EventName, EventPayloads } from "./commands";
import { earlyKey } from "./early-requests";
import { runBridgeCommand, subscribeBridgeEvent } from "./harmony";
import { Listeners, type Unsubscribe } from "./listeners";
import { desktopShell, harmonyBridge, type ListenOptions } from "./runtime";

export const needsNativeRuntime = (command: string) =>
  new Error(`Command ${command} requires desktop or HarmonyOS runtime`);

export const isVaultLockedError = (error: unknown) => String(error).startsWith("VAULT_LOCKED:");

const refusals = new Listeners();

/** The vault's inactivity lock falls without an event: a refused command is how the page learns of it. */
export const listenToVaultRefusals = (handler: () => void): Unsubscribe => refusals.add("vault-locked", handler);

function noticeVaultRefusal(error: unknown): never {
  if (isVaultLockedError(error)) refusals.emit("vault-locked", undefined);
  throw error;
}

/** The answer that the page asked for before its scripts had loaded, once; none after the first screen. */
function takeEarlyAnswer(command: string, args: object): Promise<unknown> | undefined {
  const answers = globalThis.window?.__TESSARON_EARLY__;
  if (!answers) return undefined;
  const key = earlyKey(command, args);
  const answer = answers.get(key);
  answers.delete(key);
  return answer;
}

/** Once the first screen is drawn, an answer asked for before it would be out of date. */
export function forgetEarlyAnswers(): void {
  delete globalThis.window?.__TESSARON_EARLY__;
}

/** Rejects with the bare error text on the desktop and with an `Error` elsewhere: show it through `String`. */
export function invokeBackend<C extends CommandName>(command: C, args: CommandArgs<C>): Promise<CommandResult<C>>;
export function invokeBackend(command: string, args: object): Promise<unknown> {
  const shell = desktopShell();
  if (shell) return (takeEarlyAnswer(command, args) ?? shell.invoke(command, args)).catch(noticeVaultRefusal);
  const bridge = harmonyBridge();
  if (bridge) return runBridgeCommand(bridge, command, args);
  return Promise.reject(needsNativeRuntime(command));
}

/** In a browser there is no back end, and the handler is never called. */
export function listenToBackend<E extends EventName>(
  event: E,
  handler: (payload: EventPayloads[E]) => void,
  options?: ListenOptions,
): Unsubscribe {
  return desktopShell()?.listen(event, handler, options) ?? subscribeBridgeEvent(event, handler);
}
