import type { Json } from "../support";
import type { Screen } from "../support/screen";

/** Calls the bridge as the page's own code does, and tells how the call ended. */
export function call(ui: Screen, command: string, args: object = {}): Promise<{ data?: Json; error?: Json }> {
  const inPage = (name: string, values: object) =>
    (window as Json).__TESSARON__.invoke(name, values).then(
      (data: unknown) => ({ data }),
      (error: unknown) => ({ error }),
    );
  return ui.evaluate(inPage, command, args);
}

/** Lays an element over the middle of the page. */
export function addToPage(ui: Screen, html: string): Promise<void> {
  const overlay = `<div style="position: fixed; left: 300px; top: 300px; z-index: 999">${html}</div>`;
  return ui.evaluate((markup) => document.body.insertAdjacentHTML("beforeend", markup), overlay);
}
