import { setTimeout as sleep } from "node:timers/promises";
import { Process, programPath, tempDir, waitFor } from "../tests/support";
import { openScope } from "../tests/support/cleanup";
import { NO_SERVICES } from "../tests/support/headless";
import { openWindow, prepareDesktop, Workspace } from "../tests/support/screen";
import { type Benchmark, MIB } from "./support/figure";
import { programResidentBytes } from "./support/memory";

const RUNS = 5;
/** After its window has settled, a program is given this long to finish what it started. */
const REST_MS = 3000;

interface Program {
  binary: string;
  args: string[];
  /** How the watcher is to tell that the window has settled. */
  watch: string[];
}

/** Its page paints more than its background. */
const OURS: Program = { binary: "tessaron", args: ["--automation", "--services", NO_SERVICES], watch: [] };
/** The same flag as ours, for a view controlled by automation like ours. */
const EMPTY_VIEW: Program = { binary: "empty-view", args: ["--automation"], watch: ["--one-colour"] };

interface Start {
  /** From the start of the process to the first frame of its settled window. */
  ms: number;
  /** Its processes' memory once at rest. */
  bytes: number;
}

/**
 * Starts the program on a display of its own with a fresh data folder, as the window tests do, and watches the display
 * until its window has settled. Shaders that the software renderer compiles are kept in `shaderCache`.
 */
async function start({ binary, args, watch }: Program, shaderCache: string): Promise<Start> {
  const cleanUp = openScope();
  try {
    const { display, env } = await prepareDesktop({ env: { MESA_SHADER_CACHE_DIR: shaderCache } });
    const watcher = display.spawn(programPath("first-frame"), watch);
    await watcher.waitForOutput("watching\n");
    const started = process.hrtime.bigint();
    const program = new Process(programPath(binary), args, { env, cwd: env.HOME });
    const frame = await waitFor(
      () => {
        if (program.status !== undefined) throw new Error(`${program.describe()}\n${watcher.describe()}`);
        return /^frame (\d+)$/m.exec(watcher.output)?.[1];
      },
      () => `the window of ${binary} to settle\n${watcher.describe()}`,
      120_000,
    );
    await sleep(REST_MS);
    return { ms: Number(BigInt(frame) - started) / 1e6, bytes: programResidentBytes(program.pid) };
  } finally {
    await cleanUp();
  }
}

/** Ours and the empty view in turns, so that a change in the machine's load falls on both. */
async function startInTurns(shaderCache: (program: Program) => string): Promise<Record<"ours" | "peer", Start[]>> {
  const starts = { ours: [] as Start[], peer: [] as Start[] };
  for (let run = 0; run < RUNS; run++) {
    const turns = [
      ["ours", OURS],
      ["peer", EMPTY_VIEW],
    ] as const;
    for (const [side, program] of run % 2 ? [...turns].reverse() : turns) {
      starts[side].push(await start(program, shaderCache(program)));
    }
  }
  return starts;
}

function medianOf(values: number[]): number {
  return [...values].sort((a, b) => a - b)[values.length >> 1];
}

/** Resident memory with a terminal on a real server open and idle. */
async function memoryWithPane(): Promise<number> {
  const { ui } = await Workspace.open(openWindow);
  await sleep(REST_MS);
  return programResidentBytes(ui.pid);
}

export default (async (report) => {
  // Shaders compiled once are compiled for good: the everyday start finds them.
  const compiled = new Map([OURS, EMPTY_VIEW].map((program) => [program, tempDir("shaders")]));
  for (const [program, cache] of compiled) await start(program, cache);
  const everyday = await startInTurns((program) => compiled.get(program) ?? "");
  const first = await startInTurns(() => tempDir("shaders"));

  const peer = (name: string, values: number[], scale = 1) => ({ name, value: medianOf(values) / scale });
  const times = (starts: Start[]) => starts.map(({ ms }) => ms);
  report({
    name: "start to first frame",
    unit: "ms",
    value: medianOf(times(everyday.ours)),
    peer: peer("an empty web view", times(everyday.peer)),
    target: { atMost: 1.2 },
  });
  report({
    name: "start to first frame, shaders not yet compiled",
    unit: "ms",
    value: medianOf(times(first.ours)),
    peer: peer("an empty web view", times(first.peer)),
    target: { atMost: 1.4 },
  });

  const bytes = (starts: Start[]) => starts.map((start) => start.bytes);
  const resting = peer("an empty web view", bytes(everyday.peer), MIB);
  report({
    name: "memory at rest after start",
    unit: "MiB",
    value: medianOf(bytes(everyday.ours)) / MIB,
    peer: resting,
    target: { atMost: 1.3 },
  });
  report({
    name: "memory at rest, a terminal open",
    unit: "MiB",
    value: (await memoryWithPane()) / MIB,
    peer: resting,
    target: { atMost: 1.6 },
  });
}) satisfies Benchmark;
