/** The one road to the back end. Only the facade takes it. */
import type { CommandArgs, CommandName, CommandResult, EventName, EventPayloads } from "./commands";
import { runBridgeCommand, subscribeBridgeEvent } from "./harmony";
import type { Unsubscribe } from "./listeners";
import { desktopShell, harmonyBridge } from "./runtime";

export const needsNativeRuntime = (command: string) =>
  new Error(`Command ${command} requires desktop or HarmonyOS runtime`);

/** Rejects with the bare error text on the desktop and with an `Error` elsewhere: show it through `String`. */
export function invokeBackend<C extends CommandName>(command: C, args: CommandArgs<C>): Promise<CommandResult<C>>;
export function invokeBackend(command: string, args: object): Promise<unknown> {
  const shell = desktopShell();
  if (shell) return shell.invoke(command, args);
  const bridge = harmonyBridge();
  if (bridge) return runBridgeCommand(bridge, command, args);
  return Promise.reject(needsNativeRuntime(command));
}

/** In a browser there is no back end, and the handler is never called. */
export function listenToBackend<E extends EventName>(
  event: E,
  handler: (payload: EventPayloads[E]) => void,
): Unsubscribe {
  return desktopShell()?.listen(event, handler) ?? subscribeBridgeEvent(event, handler);
}
