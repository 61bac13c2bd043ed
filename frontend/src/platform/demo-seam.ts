/**
 * The in-page demo answers commands in the back end's place: for demo sessions on every host, and for most commands in
 * a browser. Its code is loaded by the first call that needs it.
 */
import type { CommandArgs, CommandName, CommandResult, EventName, EventPayloads } from "./commands";
import { needsNativeRuntime } from "./gateway";
import { Listeners, type Unsubscribe } from "./listeners";

/** Same arguments and results as the back end's commands of these names. Throwing refuses the call. */
export type DemoCommands = {
  [C in CommandName]?: (args: CommandArgs<C>) => CommandResult<C> | Promise<CommandResult<C>>;
};

export interface Demo {
  commands: DemoCommands;
  openPane(paneId: string, protocol: string, hostLabel?: string): void;
}

export type DemoEmit = <E extends EventName>(event: E, payload: EventPayloads[E]) => void;

const listeners = new Listeners();
let demo: Promise<Demo> | undefined;

export function loadDemo(): Promise<Demo> {
  demo ??= import("./demo").then(({ createDemo }) => createDemo((event, payload) => listeners.emit(event, payload)));
  return demo;
}

/** Until then the demo has no sessions, tunnels or transfers, and nobody needs to ask it. */
export const isDemoStarted = (): boolean => demo !== undefined;

export async function invokeDemo<C extends CommandName>(command: C, args: CommandArgs<C>): Promise<CommandResult<C>> {
  const answer: DemoCommands[C] = (await loadDemo()).commands[command];
  if (!answer) throw needsNativeRuntime(command);
  return answer(args);
}

export function listenToDemo<E extends EventName>(event: E, handler: (payload: EventPayloads[E]) => void): Unsubscribe {
  return listeners.add(event, handler);
}
