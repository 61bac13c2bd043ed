import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import product from "../../../product.json" with { type: "json" };
import type { Backend, Json } from "../backend";
import { type Environment, privateEnvironment, programPath, tempDir, writeFiles, writeScript } from "../folders";
import { NO_SERVICES, startHeadless } from "../headless";
import { isAlive } from "../process";
import { waitFor } from "../wait";
import { type Box, Display, type Point } from "./display";
import type { Spot, Target } from "./locate";
import { PageBackend } from "./page-backend";
import { type ClickOptions, prepareData, Screen, type ScreenOptions } from "./screen";
import { WebDriver } from "./webdriver";

/** X's names of the keys that the DOM calls otherwise. */
const KEYSYMS: Record<string, string> = {
  Control: "ctrl",
  Enter: "Return",
  Backspace: "BackSpace",
  ArrowUp: "Up",
  ArrowDown: "Down",
  ArrowLeft: "Left",
  ArrowRight: "Right",
  PageUp: "Prior",
  PageDown: "Next",
  Space: "space",
  ",": "comma",
  ".": "period",
  "/": "slash",
  "\\": "backslash",
  "-": "minus",
  "=": "equal",
  "[": "bracketleft",
  "]": "bracketright",
  "`": "grave",
};

const PICKER_TITLE = "^(打开|选择文件夹|另存为)$";
const FILE_INPUT = "input[type=file]";

/** How WebDriver names an element: one key, whose value is its id. */
type ElementReference = Record<string, string>;

/** One run of the program. */
interface Program {
  display: Display;
  driver: WebDriver;
  home: string;
  env: Environment;
  services: string;
  pid: number;
}

/** A real window of `tessaron`. Scripts go through WebDriver; the pointer and the keys are the display's own. */
export class NativeWindow extends Screen {
  private pageBackend?: Backend;

  private constructor(
    private readonly program: Program,
    private readonly handle: string,
    /** The X window. */
    readonly id: string,
  ) {
    super();
  }

  static async launch(display: Display, home: string, env: Environment, services = NO_SERVICES): Promise<NativeWindow> {
    const driver = await WebDriver.start(programPath("tessaron"), ["--automation", "--services", services], env);
    const [handle] = await driver.windows();
    const id = await display.waitForWindow(`^${product.name}$`);
    const pid = Number(await display.xdotool("getwindowpid", id));
    const window = new NativeWindow({ display, driver, home, env, services, pid }, handle, id);
    await window.waitForRender();
    await window.holdFileInputs();
    return window;
  }

  /** Hears the events from its first use on. */
  get backend(): Backend {
    this.pageBackend ??= new PageBackend(this);
    return this.pageBackend;
  }

  get display(): Display {
    return this.program.display;
  }

  get pid(): number {
    return this.program.pid;
  }

  get home(): string {
    return this.program.home;
  }

  get dataDir(): string {
    return perUserDataDir(this.home);
  }

  /** What the program has printed, its pages' consoles included. */
  get output(): string {
    return this.program.driver.process.output;
  }

  box(): Promise<Box> {
    return this.display.box(this.id);
  }

  /** Where a point of the page lies on the screen. */
  async onScreen({ x, y }: Point): Promise<Point> {
    const box = await this.box();
    return { x: box.x + x, y: box.y + y };
  }

  /**
   * Closes this window as the window manager's button would. Not by a key: a window that the program has just raised
   * can take the focus back from one activated for the key, which then closes the wrong window.
   */
  async close(): Promise<void> {
    await this.display.closeWindow(this.id);
  }

  async waitForExit(): Promise<void> {
    await waitFor(() => !isAlive(this.pid), "the end of the program");
  }

  /** Closes the program and starts it again for the same user. */
  async restart(): Promise<NativeWindow> {
    await this.close();
    await this.waitForExit();
    return NativeWindow.launch(this.display, this.home, this.program.env, this.program.services);
  }

  async type(text: string): Promise<void> {
    const keys = [...text].map((character) => (character === "\n" ? "\uE006" : character));
    const actions = keys.flatMap((value) => ["keyDown", "keyUp"].map((type) => ({ type, value })));
    await this.command("actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  }

  async press(chord: string): Promise<void> {
    const keys = chord.split("+").map((key) => KEYSYMS[key] ?? (key.length === 1 ? key.toLowerCase() : key));
    await this.input("keydown", keys.length, ["key", keys.join("+")]);
  }

  async answerPicker(path: string | null): Promise<void> {
    const picker = await waitFor(
      async () => (await this.display.findWindow(PICKER_TITLE)) ?? (await this.heldFileInput()),
      "a file picker",
    );
    if (typeof picker !== "string") return this.answerFileInput(picker, path);
    if (path !== null) await this.display.writeClipboard(path);
    const enterPath = async () => {
      await this.display.xdotool("windowactivate", "--sync", picker);
      if (path !== null) await this.display.xdotool("key", "ctrl+l", "ctrl+a", "ctrl+v");
    };
    await enterPath();
    const saving = (await this.display.xdotool("getwindowname", picker)).includes("另存为");
    const accept = saving ? "alt+s" : "alt+o";
    // The picker takes the key only once it has looked at the path. One press too many does the page no harm.
    const dismiss = async () => {
      await this.display.xdotool("key", path === null ? "alt+c" : accept);
      return !(await this.display.findWindow(PICKER_TITLE));
    };
    // A picker that is still setting itself up drops keys.
    await waitFor(orAgain(dismiss, enterPath), "the picker to close");
  }

  async dropFiles(paths: string[], target: Target): Promise<void> {
    const to = await this.onScreen(await this.find(target));
    const source = this.display.spawn(programPath("drag-source"), paths);
    const { x, y } = await this.display.box(await this.display.waitForWindow("^drag-source$"));
    const reports = (step: string) => async () => source.output.includes(step);
    await this.display.drag({ x: x + 30, y: y + 30 }, to, reports("began"), reports("asked"));
    await source.waitForExit();
  }

  async drag(source: Target, target: Target): Promise<void> {
    const [from, to] = [await this.find(source), await this.find(target)];
    const watch = ({ x, y }: Spot) => {
      const seen = { began: false, accepted: false };
      Object.assign(window, { seen });
      window.ondragstart = () => {
        seen.began = true;
      };
      window.ondragover = (event) => {
        seen.accepted = event.defaultPrevented && Math.hypot(event.clientX - x, event.clientY - y) < 3;
      };
    };
    await this.evaluate(watch, to);
    const saw = (step: string) => () => this.evaluate((name) => (window as Json).seen[name], step);
    await this.display.drag(await this.reach(from), await this.onScreen(to), saw("began"), saw("accepted"));
  }

  async holding(key: string, action: () => Promise<unknown>): Promise<void> {
    await this.display.xdotool("keydown", KEYSYMS[key] ?? key.toLowerCase());
    await action().finally(() => this.display.xdotool("keyup", KEYSYMS[key] ?? key.toLowerCase()));
  }

  readClipboard(): Promise<string> {
    return this.display.readClipboard();
  }

  writeClipboard(text: string): Promise<void> {
    return this.display.writeClipboard(text);
  }

  opened(): string[] {
    const log = join(this.home, "opened");
    return existsSync(log) ? readFileSync(log, "utf8").trimEnd().split("\n") : [];
  }

  async secondWindow(): Promise<NativeWindow> {
    const id = await this.display.waitForWindow(`^${product.name} SFTP`);
    const handle = await waitFor(async () => (await this.program.driver.windows()).find((h) => h !== this.handle));
    const window = new NativeWindow(this.program, handle, id);
    await window.waitForRender();
    return window;
  }

  evaluateSource(expression: string): Promise<Json> {
    return this.command("execute/sync", { script: `return ${expression}`, args: [] });
  }

  /** Double-clicks a place of the page that no element names, such as a bare stretch of the title bar. */
  doubleClickAt({ x, y }: Point): Promise<void> {
    return this.clickAt({ x, y, usable: true }, { button: "left", count: 2 });
  }

  protected async clickAt(spot: Spot, { button, count }: Required<ClickOptions>): Promise<void> {
    // A context menu keeps the right button's release to itself.
    const [number, lastEvent] = button === "right" ? [3, "mousedown"] : [1, count === 2 ? "dblclick" : "mouseup"];
    const send = async () => {
      const { x, y } = await this.reach(spot);
      await this.display.xdotool("mousemove", x, y, "click", "--repeat", count, "--delay", CLICK_GAP_MS, number);
    };
    await this.awaitEvents(lastEvent, 1, send);
  }

  protected async capture(): Promise<Buffer> {
    return Buffer.from(await this.command("screenshot"), "base64");
  }

  /** Under automation the web view would cancel a file input's picker unseen, so the input is kept waiting instead. */
  private holdFileInputs(): Promise<void> {
    return this.evaluate(() =>
      addEventListener("click", (event) => {
        if (event.target instanceof HTMLInputElement && event.target.type === "file") event.preventDefault();
      }),
    );
  }

  private heldFileInput(): Promise<ElementReference | null> {
    return this.evaluateSource(`document.querySelector("${FILE_INPUT}")`);
  }

  private async answerFileInput(input: ElementReference, path: string | null): Promise<void> {
    if (path !== null) await this.command(`element/${Object.values(input)[0]}/value`, { text: path });
    else await this.evaluateSource(`document.querySelector("${FILE_INPUT}").dispatchEvent(new Event("cancel"))`);
  }

  /** Moves the pointer until the page feels it there: a tooltip of the last place may lie in between at first. */
  private async reach(spot: Spot): Promise<Point> {
    const { x, y } = await this.onScreen(spot);
    const feelsPointer = (at: Point) => document.elementFromPoint(at.x, at.y)?.matches(":hover");
    await waitFor(async () => {
      await this.display.xdotool("mousemove", x + 1, y, "mousemove", x, y);
      return this.evaluate(feelsPointer, spot);
    }, "the pointer to reach the page");
    return { x, y };
  }

  /** Runs xdotool and waits until the page has had so many events of it, lest a later script overtake them. */
  private input(event: string, count: number, xdotoolArgs: (string | number)[]): Promise<void> {
    return this.awaitEvents(event, count, () => this.display.xdotool(...xdotoolArgs));
  }

  private async awaitEvents(event: string, count: number, send: () => Promise<unknown>) {
    const expectEvents = (type: string, expected: number) => {
      const awaited = { count: expected };
      const onEvent = () => --awaited.count === 0 && removeEventListener(type, onEvent, true);
      addEventListener(type, onEvent, true);
      Object.assign(window, { awaited });
    };
    await this.evaluate(expectEvents, event, count);
    // The input may have closed the window.
    const arrived = () => this.evaluate(() => !(window as Json).awaited?.count).catch(() => true);
    await send();
    await waitFor(arrived, `the page to get its ${event}`);
  }

  private command(path: string, body?: object): Promise<Json> {
    return this.program.driver.command(this.handle, path, body);
  }
}

/**
 * The pause between the clicks of a double click. The web view looks ahead in its queue of input, and when both clicks
 * already wait there, as they can on a busy machine if they come at once, it may lose the second.
 */
const CLICK_GAP_MS = 60;
const RESEND_AFTER_MS = 10_000;

/** A probe for `waitFor` that sends its input again whenever that has long had no effect. */
function orAgain(tookEffect: () => Promise<boolean>, send: () => Promise<unknown>): () => Promise<boolean> {
  let sentAt = Date.now();
  return async () => {
    const overdue = Date.now() - sentAt > RESEND_AFTER_MS;
    if (await tookEffect()) return true;
    if (overdue) {
      await send();
      sentAt = Date.now();
    }
    return false;
  };
}

function perUserDataDir(home: string): string {
  return join(home, ".local/share", product.identifier);
}

/** Makes a script that notes its argument the user's browser, mail program and file manager. */
function recordOpenings(home: string): void {
  const recorder = writeScript(home, "bin/record-opening", `echo "$1" >> '${home}/opened'`);
  const types = ["http", "https", "mailto", "tel"].map((scheme) => `x-scheme-handler/${scheme}`);
  const defaults = [...types, "inode/directory"].map((type) => `${type}=recorder.desktop\n`);
  writeFiles(home, {
    ".local/share/applications/recorder.desktop": `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${recorder} %u\n`,
    ".config/mimeapps.list": `[Default Applications]\n${defaults.join("")}`,
  });
}

/** A display and a home folder with prepared data: everything that `tessaron` needs but its start. */
export async function prepareDesktop(options: ScreenOptions = {}) {
  const display = await Display.start();
  const home = tempDir("home");
  recordOpenings(home);
  const seeder = await startHeadless({ home, dataDir: perUserDataDir(home), env: options.env });
  await prepareData(seeder, options);
  await seeder.stop();
  return { display, home, env: { ...privateEnvironment(home), ...display.env, ...options.env } };
}

/** Starts `tessaron` on a display of its own. */
export async function openWindow(options: ScreenOptions = {}): Promise<NativeWindow> {
  const { display, home, env } = await prepareDesktop(options);
  return NativeWindow.launch(display, home, env, options.services);
}
