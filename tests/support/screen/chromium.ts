import type { BrowserContext, Page } from "playwright-core";
import { injectedScript } from "../../../desktop/shell/page/page";
import type { Args, Json } from "../backend";
import { type Headless, startHeadless } from "../headless";
import { waitFor } from "../wait";
import { launchBrowser } from "./browser";
import { serveFrontEnd } from "./front-end";
import type { Spot, Target } from "./locate";
import { type ClickOptions, prepareData, Screen, type ScreenOptions } from "./screen";

export interface ChromiumOptions extends ScreenOptions {
  /** A back end that the test has started itself. */
  backend?: Headless;
  viewport?: { width: number; height: number };
}

/** The desktop that the pages of one test share. */
interface Desktop {
  context: BrowserContext;
  origin: string;
  backend: Headless;
  clipboard: string;
  openedUrls: string[];
  errors: string[];
}

/** The built front end in Chromium, its bridge relayed to `tessaron-headless` and the shell's operations scripted. */
export class ChromiumScreen extends Screen {
  /** The shell operations that the page has asked for. */
  readonly shellCalls: { command: string; args: Json }[] = [];
  private readonly pickerAnswers: (string[] | null)[] = [];
  private readonly outbox: unknown[] = [];
  private delivering = false;

  private constructor(
    private readonly desktop: Desktop,
    /** For whatever `Screen` does not offer. */
    readonly page: Page,
  ) {
    super();
  }

  static async open(desktop: Desktop, label: string, address: string): Promise<ChromiumScreen> {
    const page = await desktop.context.newPage();
    const screen = new ChromiumScreen(desktop, page);
    desktop.backend.onEvery((event, payload) => screen.send({ event, payload }));
    await page.exposeFunction("relayToBackend", (request: string) => void screen.serve(JSON.parse(request)));
    await page.addInitScript(`
      window.webkit = { messageHandlers: { tessaron: { postMessage: (request) => void relayToBackend(request) } } };
      ${injectedScript()}(${JSON.stringify(label)});`);
    await page.goto(`${desktop.origin}/${address}`);
    await screen.waitForRender();
    return screen;
  }

  get backend(): Headless {
    return this.desktop.backend;
  }

  get home(): string {
    return this.backend.home;
  }

  get dataDir(): string {
    return this.backend.dataDir;
  }

  /** Takes the console errors so far. Any that are left fail the test at its end. */
  takeErrors(): string[] {
    return this.desktop.errors.splice(0);
  }

  type(text: string): Promise<void> {
    return this.page.keyboard.type(text);
  }

  press(chord: string): Promise<void> {
    return this.page.keyboard.press(chord);
  }

  async answerPicker(paths: string | string[] | null): Promise<void> {
    this.pickerAnswers.push(paths === null ? null : [paths].flat());
    await waitFor(() => this.pickerAnswers.length === 0, "a file picker");
  }

  async dropFiles(paths: string[], target: Target): Promise<void> {
    const { x, y } = await this.find(target);
    for (const type of ["enter", "over", "drop"]) {
      this.send({ event: "shell:file-drop", payload: { type, paths: type === "over" ? [] : paths, x, y } });
    }
  }

  async drag(source: Target, target: Target): Promise<void> {
    const [from, to] = [await this.find(source), await this.find(target)];
    await this.page.mouse.move(from.x, from.y);
    await this.page.mouse.down();
    await this.page.mouse.move(to.x, to.y, { steps: 5 });
    await this.page.mouse.move(to.x + 1, to.y);
    await this.page.mouse.up();
  }

  async holding(key: string, action: () => Promise<unknown>): Promise<void> {
    await this.page.keyboard.down(key);
    await action().finally(() => this.page.keyboard.up(key));
  }

  async readClipboard(): Promise<string> {
    return this.desktop.clipboard;
  }

  async writeClipboard(text: string): Promise<void> {
    this.desktop.clipboard = text;
  }

  opened(): string[] {
    return [...this.desktop.openedUrls, ...this.backend.events("shell:open-folder")];
  }

  async secondWindow(): Promise<ChromiumScreen> {
    const { label, page, width, height } = await this.backend.nextEvent("shell:open-window");
    const screen = await ChromiumScreen.open(this.desktop, label, page);
    await screen.page.setViewportSize({ width, height });
    return screen;
  }

  evaluateSource(expression: string): Promise<Json> {
    return this.page.evaluate(expression);
  }

  protected clickAt({ x, y }: Spot, { button, count }: Required<ClickOptions>): Promise<void> {
    return this.page.mouse.click(x, y, { button, clickCount: count });
  }

  protected capture(): Promise<Buffer> {
    return this.page.screenshot({ animations: "disabled", caret: "initial" });
  }

  private serve({ id, command, args }: { id: number; command: string; args: Args }): void {
    const reply = (outcome: object) => this.send({ ...outcome, id });
    if (command.startsWith("shell:")) {
      this.operate(command, args).then(
        (data) => reply({ ok: true, data }),
        (error) => this.desktop.errors.push(String(error)),
      );
    } else {
      this.backend.request(command, args, reply);
    }
  }

  private async operate(command: string, args: Json): Promise<unknown> {
    // Asked by every start; this desktop cannot tell, and the page measures instead.
    if (command === "shell:drawn_font_families") return null;
    this.shellCalls.push({ command, args });
    if (command === "shell:read_clipboard") return this.desktop.clipboard;
    if (command === "shell:write_clipboard") this.desktop.clipboard = args.text;
    if (command === "shell:open_url") this.desktop.openedUrls.push(args.url);
    if (!command.endsWith("_dialog")) return null;
    await waitFor(() => this.pickerAnswers.length > 0 || this.page.isClosed(), "an answer to the file picker");
    const paths = this.pickerAnswers.shift();
    return (command === "shell:save_dialog" ? paths?.[0] : paths) ?? null;
  }

  private async send(message: unknown): Promise<void> {
    this.outbox.push(message);
    if (this.delivering) return;
    this.delivering = true;
    while (this.outbox.length > 0) {
      const batch = JSON.stringify(this.outbox.splice(0));
      // A page that is loading or closed misses its messages, as in the real window.
      await this.page.evaluate((text) => (window as Json).__TESSARON__.deliver(text), batch).catch(() => {});
    }
    this.delivering = false;
  }
}

/** Opens the main window's page in Chromium. An error on its console fails the test. */
export async function openInChromium(options: ChromiumOptions = {}): Promise<ChromiumScreen> {
  const backend = options.backend ?? (await startHeadless({ env: options.env, services: options.services }));
  await prepareData(backend, options);
  const origin = await serveFrontEnd();
  const { context, errors } = await launchBrowser(options.viewport && { viewport: options.viewport });
  const desktop: Desktop = { context, origin, backend, clipboard: "", openedUrls: [], errors };
  return ChromiumScreen.open(desktop, "main", "index.html");
}
