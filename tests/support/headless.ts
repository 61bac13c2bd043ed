import { join } from "node:path";
import { createInterface } from "node:readline";
import { type Args, Backend, type Message } from "./backend";
import { onCleanup } from "./cleanup";
import { type Environment, privateEnvironment, programPath, tempDir } from "./folders";
import { Process, residentBytes } from "./process";

export interface HeadlessOptions {
  /** A new empty folder by default. Its `bin/` is first on the PATH. */
  home?: string;
  dataDir?: string;
  /** Added to the private environment. */
  env?: Environment;
  /** The origin of the server that stands in for the maker's services. By default they cannot be reached. */
  services?: string;
}

/** A loopback port that nothing listens on, so that no test ever looks up the maker's real addresses. */
export const NO_SERVICES = "http://127.0.0.1:1";

const SANITIZER_REPORT = /(ERROR|WARNING): \w+Sanitizer|runtime error:/;

/** The real back end in `tessaron-headless`. A crash, an unclean exit or a sanitizer's report fails the test. */
export class Headless extends Backend {
  readonly home: string;
  readonly dataDir: string;
  readonly env: Environment;
  process: Process;
  private readonly services: string;
  private stopped = false;
  private killed = false;

  constructor({ home = tempDir("home"), dataDir = join(home, "data"), env, services = NO_SERVICES }: HeadlessOptions) {
    super();
    this.home = home;
    this.dataDir = dataDir;
    this.env = { ...privateEnvironment(home), ...env };
    this.services = services;
    this.process = this.launch();
  }

  assertRunning(): void {
    if (this.process.status !== undefined) throw new Error(this.process.describe());
  }

  /** Waits until start-up is over and commands are served. */
  async ready(): Promise<this> {
    // The refusal is as good a sign of life as any answer, and touches nothing.
    await this.failure("no_such_command");
    return this;
  }

  /** Resident memory in bytes. */
  rss(which: "now" | "peak" = "now"): number {
    return residentBytes(this.process.pid, which);
  }

  /** Ends the program as closing its window would. */
  async stop(): Promise<void> {
    if (this.stopped) return;
    this.stopped = true;
    this.process.child.stdin.end();
    const status = await this.process.waitForExit();
    if (status !== 0 || SANITIZER_REPORT.test(this.process.output)) throw new Error(this.process.describe());
  }

  /** Ends the program without any clean-up. */
  kill(): Promise<void> {
    this.stopped = true;
    this.killed = true;
    return this.process.kill();
  }

  /** Stops, if it still runs, and starts again on the same folders. */
  async restart(): Promise<void> {
    await this.stop();
    this.stopped = false;
    this.killed = false;
    this.process = this.launch();
    await this.ready();
  }

  protected send(id: number, command: string, args: Args): void {
    this.process.child.stdin.write(`${JSON.stringify({ id, command, args })}\n`);
  }

  private launch(): Process {
    const options = { env: this.env, cwd: this.home, ownStdout: true };
    const args = ["--data-dir", this.dataDir, "--services", this.services];
    const process = new Process(programPath("tessaron-headless"), args, options);
    createInterface({ input: process.child.stdout }).on("line", (line) => {
      let message: Message;
      try {
        message = JSON.parse(line);
      } catch (error) {
        // Killed in the middle of a reply, the program leaves its last line cut short.
        if (this.killed || process !== this.process) return;
        throw error;
      }
      this.receive(message);
    });
    process.child.on("close", () => {
      // At a stop that the test asked for, a command still under way is simply never answered.
      if (process === this.process && !this.stopped) this.abandon(process.describe());
    });
    onCleanup(() => this.stop());
    return process;
  }
}

export function startHeadless(options: HeadlessOptions = {}): Promise<Headless> {
  return new Headless(options).ready();
}
