import type { Args } from "../backend";
import { type SshServer, startSshd } from "../ssh-server";
import { matches, waitFor } from "../wait";
import type { Screen, ScreenOptions } from "./screen";

const SHOWN_PANES = "[role=tabpanel]:not([hidden]) [data-pane-id]";

/** The terminals of a screen, as a user reads them. Panes are counted in the shown tab, from the top left. */
export class Workspace<S extends Screen = Screen> {
  constructor(
    readonly ui: S,
    readonly server: SshServer,
  ) {}

  /** Starts a server, saves it as the host "web-1", opens the screen and waits for a prompt. */
  static async open<S extends Screen>(
    openScreen: (options: ScreenOptions) => Promise<S>,
    { settings, host, prepare, ...options }: ScreenOptions & { host?: Args } = {},
  ): Promise<Workspace<S>> {
    const server = await startSshd();
    const ui = await openScreen({
      ...options,
      settings: { autoAcceptUnknownHostKey: true, ...settings },
      prepare: (backend) => backend.saveHost(server, { name: "web-1", ...host }).then(() => prepare?.(backend)),
    });
    const workspace = new Workspace(ui, server);
    await ui.click({ css: "main button", text: "web-1" });
    await workspace.waitForText("test$");
    return workspace;
  }

  /** The rows that each shown pane has drawn, without trailing blanks. */
  async texts(): Promise<string[]> {
    const read = (css: string) =>
      [...document.querySelectorAll(`${css} .xterm-rows`)].map((rows) =>
        [...rows.children].map((row) => row.textContent.replaceAll("\u00a0", " ").trimEnd()).join("\n"),
      );
    return this.ui.evaluate(read, SHOWN_PANES);
  }

  async text(pane = 0): Promise<string> {
    return (await this.texts())[pane] ?? "";
  }

  async waitForText(pattern: string | RegExp, pane = 0): Promise<void> {
    const describe = async () => `${pattern} in pane ${pane} of ${JSON.stringify(await this.texts())}`;
    await waitFor(async () => matches(await this.text(pane), pattern), describe);
  }

  /** Selects a pane, or elements inside it. */
  async within(pane: number, css = ""): Promise<string> {
    const idOf = (panes: string, index: number) => document.querySelectorAll<HTMLElement>(panes)[index].dataset.paneId;
    return `[data-pane-id="${await this.ui.evaluate(idOf, SHOWN_PANES, pane)}"] ${css}`;
  }

  async focus(pane: number): Promise<void> {
    await this.ui.click({ css: await this.within(pane, ".xterm-screen") });
  }

  /** Presses a button in a pane's header. */
  async control(label: string, pane = 0): Promise<void> {
    await this.ui.click({ css: await this.within(pane, "header button"), text: label });
  }

  /** Splits a pane and waits for the new one's prompt. */
  async split(button: "左右分屏" | "上下分屏", pane = 0): Promise<void> {
    const before = (await this.texts()).length;
    await this.control(button, pane);
    await waitFor(async () => (await this.texts()).length > before, "a new pane");
    await this.waitForText("test$", pane + 1);
  }
}
