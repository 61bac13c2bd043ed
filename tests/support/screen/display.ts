import { onCleanup } from "../cleanup";
import { type Environment, privateEnvironment, programPath, tempDir } from "../folders";
import { Process, run } from "../process";
import { waitFor } from "../wait";

export interface Point {
  x: number;
  y: number;
}

export interface Box extends Point {
  width: number;
  height: number;
}

export const SCREEN = { width: 1920, height: 1080 };

/** An X display of the test's own, with a window manager, a pointer and a keyboard. */
export class Display {
  /** What a program needs in order to appear here. */
  readonly env: Environment;
  private readonly toolEnv: Environment;

  private constructor(name: string) {
    this.env = { DISPLAY: name, NO_AT_BRIDGE: "1", GSETTINGS_BACKEND: "memory" };
    this.toolEnv = { ...privateEnvironment(tempDir("display")), ...this.env };
  }

  static async start(): Promise<Display> {
    const size = `${SCREEN.width}x${SCREEN.height}x24`;
    const server = new Process("Xvfb", ["-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp", "-noreset"]);
    // Asked politely, it removes its socket.
    onCleanup(() => server.child.kill() && server.waitForExit());
    await server.waitForOutput(/^\d+\n/m);
    const display = new Display(`:${/^\d+$/m.exec(server.output)}`);
    await display.spawn("openbox", ["--sm-disable", "--startup", "echo managing"]).waitForOutput("managing");
    return display;
  }

  spawn(program: string, args: string[]): Process {
    return new Process(program, args, { env: this.toolEnv });
  }

  /** Asks the window manager to close the window, as its close button does, whichever window has the focus. */
  async closeWindow(window: string): Promise<void> {
    await run(programPath("close-window"), [window], { env: this.toolEnv });
  }

  xdotool(...args: (string | number)[]): Promise<string> {
    return run("xdotool", args.map(String), { env: this.toolEnv });
  }

  /** The id of the window on show whose title matches this regular expression, if there is one. */
  findWindow(title: string): Promise<string | undefined> {
    return this.xdotool("search", "--onlyvisible", "--name", title).then(
      (ids) => ids.split("\n")[0],
      () => undefined,
    );
  }

  waitForWindow(title: string): Promise<string> {
    return waitFor(() => this.findWindow(title), `a window titled ${title}`);
  }

  /** The window's content on the screen, without any frame. */
  async box(window: string): Promise<Box> {
    const report = await run("xwininfo", ["-id", window], { env: this.toolEnv });
    const value = (name: string) => Number(new RegExp(`${name}: +(-?\\d+)`).exec(report)?.[1]);
    const [x, y] = [value("Absolute upper-left X"), value("Absolute upper-left Y")];
    return { x, y, width: value("Width"), height: value("Height") };
  }

  property(window: string, name: string): Promise<string> {
    return run("xprop", ["-id", window, name], { env: this.toolEnv });
  }

  async movePointer({ x, y }: Point): Promise<void> {
    await this.xdotool("mousemove", x, y);
  }

  /** Presses at `from`, stirs until `hasBegun`, moves to `to` and stirs there until `hasArrived`, then lets go. */
  async drag(from: Point, to: Point, hasBegun: () => Promise<unknown>, hasArrived = hasBegun): Promise<void> {
    let stirs = 0;
    const stir = async ({ x, y }: Point, reach: number, done: () => Promise<unknown>) => {
      const offset = stirs++ % 2 ? reach : -reach;
      // Never off the screen's edge: xdotool would read a negative place as an option.
      await this.movePointer({ x: Math.max(0, x + offset), y: Math.max(0, y + offset) });
      return done();
    };
    await this.xdotool("mousemove", from.x, from.y, "mousedown", 1);
    await waitFor(() => stir(from, 12, hasBegun), "the drag to begin");
    await waitFor(() => stir(to, 1, hasArrived), "the drag to arrive");
    await this.xdotool("mousemove", to.x, to.y, "mouseup", 1);
  }

  readClipboard(): Promise<string> {
    return run("xclip", ["-selection", "clipboard", "-out"], { env: this.toolEnv }).catch(() => "");
  }

  async writeClipboard(text: string): Promise<void> {
    this.spawn("xclip", ["-selection", "clipboard", "-quiet"]).child.stdin.end(text);
    await waitFor(async () => (await this.readClipboard()) === text, "the clipboard to change");
  }
}
