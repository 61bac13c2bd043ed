import { readdirSync } from "node:fs";
import { join } from "node:path";
import type { Terminal } from "@xterm/xterm";
import { programPath } from "../folders";
import type { Screen } from "./screen";

declare global {
  /** The page's own terminal widget, after `exposeTerminalClass`. */
  var PageTerminal: typeof Terminal;
}

/** Finds the widget's class among the minified exports of its chunk, for scripts that watch it or race against it. */
export async function exposeTerminalClass(ui: Screen): Promise<void> {
  const assets = readdirSync(join(programPath("tessaron"), "../../desktop/shell/page/dist/assets"));
  const file = assets.find((name) => name.startsWith("xterm-"));
  // As text, because the test runner would rewrite a dynamic import in a function.
  const script = `(async () => {
    const chunk = await import(new URL("assets/${file}", location.href).href);
    window.PageTerminal = Object.values(chunk).find((value) => value.prototype?.attachCustomKeyEventHandler);
  })()`;
  await ui.evaluateSource(script);
}
