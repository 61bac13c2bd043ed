import { type ChildProcessWithoutNullStreams, execFile, spawn } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { onCleanup } from "./cleanup";
import type { Environment } from "./folders";
import { matches, waitFor } from "./wait";

export interface ProcessOptions {
  /** The whole environment; this process's own by default. */
  env?: Environment;
  cwd?: string;
  /** The caller reads the standard output itself, so it stays out of `output`. */
  ownStdout?: boolean;
}

const KEPT_OUTPUT = 1 << 20;
const running = new Set<Process>();

process.on("exit", () => {
  for (const child of running) child.signalTree("SIGKILL");
});

/** A program in the background. It and its descendants are killed at clean-up. */
export class Process {
  readonly child: ChildProcessWithoutNullStreams;
  /** The end of what it has written. */
  output = "";
  /** The exit code, the signal's name or the reason it could not start; undefined while it runs. */
  status: number | string | undefined;

  constructor(
    readonly program: string,
    args: string[] = [],
    { env, cwd, ownStdout }: ProcessOptions = {},
  ) {
    this.child = spawn(program, args, { env, cwd });
    running.add(this);
    for (const stream of ownStdout ? [this.child.stderr] : [this.child.stdout, this.child.stderr]) {
      stream.setEncoding("utf8").on("data", (text: string) => {
        this.output = (this.output + text).slice(-KEPT_OUTPUT);
      });
    }
    // A program that has ended is reported by its status, not by a broken pipe.
    this.child.stdin.on("error", () => {});
    this.child.on("error", (error) => this.ended(error.message));
    this.child.on("exit", (code, signal) => this.ended(code ?? String(signal)));
    onCleanup(() => this.kill());
  }

  get pid(): number {
    return this.child.pid ?? 0;
  }

  /** Its id and those of all its descendants, parents first. */
  tree(): number[] {
    return this.status === undefined && this.pid ? processTree(this.pid) : [];
  }

  signalTree(signal: NodeJS.Signals): void {
    signalAll(this.tree(), signal);
  }

  async kill(): Promise<void> {
    this.signalTree("SIGKILL");
    await this.waitForExit();
  }

  async waitForExit(): Promise<number | string | undefined> {
    await waitFor(
      () => this.status !== undefined,
      () => `the end of ${this.describe()}`,
    );
    return this.status;
  }

  /** Fails at once if the program ends without having written it. */
  async waitForOutput(pattern: string | RegExp): Promise<void> {
    await waitFor(
      () => matches(this.output, pattern) || (this.status !== undefined && this.child.stderr.closed),
      () => `${pattern} from ${this.describe()}`,
    );
    if (!matches(this.output, pattern)) throw new Error(`no ${pattern} from ${this.describe()}`);
  }

  describe(): string {
    return `${this.program} (${this.status === undefined ? "running" : `ended: ${this.status}`})\n${this.output.slice(-8000)}`;
  }

  private ended(status: number | string): void {
    this.status = status;
    running.delete(this);
  }
}

/** Runs a program to its end and returns its standard output. A failure throws with its standard error. */
export function run(
  program: string,
  args: string[] = [],
  { input = "", ...options }: { env?: Environment; cwd?: string; input?: string | Uint8Array } = {},
): Promise<string> {
  return new Promise((resolve, reject) => {
    const child = execFile(program, args, { ...options, maxBuffer: 1 << 28 }, (error, stdout) =>
      error ? reject(error) : resolve(stdout),
    );
    child.stdin?.on("error", () => {}).end(input);
    onCleanup(() => child.kill("SIGKILL"));
  });
}

export function signalAll(pids: number[], signal: NodeJS.Signals): void {
  for (const pid of pids) unlessGone(() => process.kill(pid, signal));
}

/** False also for a process that has ended and waits to be collected. */
export function isAlive(pid: number): boolean {
  const state = statFields(pid)[0];
  return state !== undefined && state !== "Z";
}

const MEMORY_FIELDS = { now: "VmRSS", peak: "VmHWM", heap: "RssAnon" };

/** Resident memory in bytes: now, the most it has ever been, or now without libraries and shared buffers. */
export function residentBytes(pid: number, which: keyof typeof MEMORY_FIELDS = "now"): number {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  return Number(new RegExp(`${MEMORY_FIELDS[which]}:\\s*(\\d+)`).exec(status)?.[1] ?? 0) * 1024;
}

/** Processor time used so far, in steps of 10 ms. */
export function cpuSeconds(pid: number): number {
  const fields = statFields(pid);
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

/** The name of the program that a process runs, or undefined once it has gone. */
export function programName(pid: number): string | undefined {
  return unlessGone(() => readFileSync(`/proc/${pid}/comm`, "utf8").trimEnd());
}

/** A process and all its descendants, parents first. */
export function processTree(root: number): number[] {
  const all = readdirSync("/proc")
    .map(Number)
    .filter(Number.isInteger)
    .map((pid) => ({ pid, parent: Number(statFields(pid)[1]) }));
  const tree = [root];
  for (const member of tree) tree.push(...all.filter(({ parent }) => parent === member).map(({ pid }) => pid));
  return tree;
}

/** The fields after the program's name, which may itself hold spaces. */
function statFields(pid: number): string[] {
  const stat = unlessGone(() => readFileSync(`/proc/${pid}/stat`, "utf8"));
  return stat?.slice(stat.lastIndexOf(")") + 2).split(" ") ?? [];
}

function unlessGone<T>(action: () => T): T | undefined {
  try {
    return action();
  } catch {
    return undefined;
  }
}
