/** The rules by which a facade method picks who answers: the back end, the demo, or a fixed value. */
import type { CommandArgs, CommandName, CommandResult } from "../commands";
import { invokeDemo } from "../demo-seam";
import { invokeBackend } from "../gateway";
import type { SessionKind } from "../records";
import { isDesktopShell, isNativeRuntime } from "../runtime";

type Reply<C extends CommandName> = Promise<CommandResult<C>>;

export const isDemoSession = (sessionId: string | null | undefined) => Boolean(sessionId?.startsWith("demo-"));

export function demoIf<C extends CommandName>(toDemo: boolean, command: C, args: CommandArgs<C>): Reply<C> {
  return toDemo ? invokeDemo(command, args) : invokeBackend(command, args);
}

/** The back end where there is one, unless the call concerns a `demoObject`; otherwise the demo. */
export function native<C extends CommandName>(command: C, args: CommandArgs<C>, demoObject = false): Reply<C> {
  return demoIf(demoObject || !isNativeRuntime(), command, args);
}

/** The back end where there is one; a browser gets `fallback`. */
export function nativeOr<C extends CommandName>(
  command: C,
  args: CommandArgs<C>,
  fallback: CommandResult<C>,
): Reply<C> {
  return isNativeRuntime() ? invokeBackend(command, args) : Promise.resolve(fallback);
}

/** The back end on the desktop; the other hosts get `fallback`. */
export function desktopOr<C extends CommandName>(
  command: C,
  args: CommandArgs<C>,
  fallback: CommandResult<C>,
): Reply<C> {
  return isDesktopShell() ? invokeBackend(command, args) : Promise.resolve(fallback);
}

/** The demo for its own sessions, the back end for all others. */
export function session<C extends CommandName>(
  kind: SessionKind,
  command: C,
  args: CommandArgs<C> & { sessionId: string },
): Reply<C> {
  return demoIf(kind === "demo" || isDemoSession(args.sessionId), command, args);
}

/** Server operations need a real server; everything else gets the demo's samples. */
export function ops<C extends CommandName>(kind: SessionKind, command: C, args: CommandArgs<C>): Reply<C> {
  return native(command, args, kind !== "ssh");
}
