// The terminal in the real window: output from a real server, beside the same bytes written straight into the widget.
import { programName, sampleLog, waitFor, writeFiles } from "../tests/support";
import { exposeTerminalClass, openWindow, Workspace } from "../tests/support/screen";
import { type Benchmark, MIB } from "./support/figure";

const SIZE = 32 * MIB;
const SAMPLE_SIZE = 256 * 1024;
const RUNS = 3;

declare global {
  /** The run that a script in the page is timing. */
  var timing: Promise<{ ms: number; longestFrameMs: number }>;
}

/** Runs in the page: times from the next key press until the terminal shows `marker`. */
function timeUntilShown(marker: string) {
  globalThis.timing = new Promise((resolve) => {
    const rows = document.querySelector(".xterm-rows");
    const begin = () => {
      const start = performance.now();
      let [lastFrame, longestFrameMs] = [start, 0];
      const check = () => {
        const now = performance.now();
        [lastFrame, longestFrameMs] = [now, Math.max(longestFrameMs, now - lastFrame)];
        if (rows?.textContent.includes(marker)) resolve({ ms: now - start, longestFrameMs });
        else requestAnimationFrame(check);
      };
      check();
    };
    addEventListener("keydown", begin, { once: true, capture: true });
  });
}

/** Runs in the page: writes the sample over and over into a bare widget that covers the pane, and gives the time. */
async function timeBareWidget(sample: string, size: number, options: object): Promise<number> {
  const pane = document.querySelector(".xterm") as HTMLElement;
  const cover = document.createElement("div");
  pane.before(cover);
  pane.hidden = true;
  const term = new PageTerminal(options);
  term.open(cover);
  const bytes = new TextEncoder().encode(sample);
  const start = performance.now();
  await new Promise<void>((resolve) => {
    let [sent, done] = [0, 0];
    const feed = () => {
      if (sent >= size) return;
      const chunk = bytes.subarray(sent % bytes.length).subarray(0, 16_384);
      sent += chunk.length;
      term.write(chunk, () => {
        done += chunk.length;
        if (done >= size) resolve();
        else feed();
      });
    };
    // Two MiB ahead, so that the widget never waits.
    for (let ahead = 0; ahead < 128; ahead++) feed();
  });
  const ms = performance.now() - start;
  term.dispose();
  cover.remove();
  pane.hidden = false;
  return ms;
}

async function timeCommand(workspace: Workspace, command: string) {
  const { ui } = workspace;
  await ui.type(`clear; printf ready; read; ${command}; echo FIN''ISHED`);
  await ui.press("Enter");
  await workspace.waitForText(/^ready/);
  await ui.evaluate(timeUntilShown, "FINISHED");
  await ui.press("Enter");
  return ui.evaluate(() => timing);
}

/**
 * The milliseconds from Ctrl+C until `yes` has ended on the server, and until its prompt is back on the screen. The
 * program's own commands on the server, such as its metrics probe, come and go meanwhile, so the processes are told
 * apart by name.
 */
async function timeInterrupt(workspace: Workspace) {
  const { ui, server } = workspace;
  const yesRuns = () => server.sessionPids().some((pid) => programName(pid) === "yes");
  await ui.type("clear; yes\n");
  await workspace.waitForText(/^(y\n){20}/);
  // Long enough for every buffer on the way to fill.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  await ui.evaluate(timeUntilShown, "test$");
  const start = performance.now();
  await ui.press("Control+c");
  await waitFor(() => !yesRuns());
  return { ended: performance.now() - start, prompt: (await ui.evaluate(() => timing)).ms };
}

const benchmark: Benchmark = async (report) => {
  const workspace = await Workspace.open(openWindow, { settings: { highlightEnabled: false } });
  const { ui, server } = workspace;
  const sample = sampleLog(SAMPLE_SIZE);
  writeFiles(server.home, { log: Buffer.alloc(SIZE, sample) });
  await exposeTerminalClass(ui);
  await ui.type("clear; stty size\n");
  await workspace.waitForText(/^\d+ \d+/);
  const [rows, cols] = (await workspace.text()).split(/\s/).map(Number);
  const { fontFamily, fontSize, lineHeight, terminalScrollback } = await ui.backend.invoke("get_settings");
  const options = { rows, cols, fontFamily, fontSize, lineHeight, scrollback: terminalScrollback };

  const rate = (ms: number) => SIZE / MIB / (ms / 1000);
  let longestFrameMs = 0;
  const fromServer = async () => {
    const run = await timeCommand(workspace, "stty -opost; cat log; stty opost");
    longestFrameMs = Math.max(longestFrameMs, run.longestFrameMs);
    return rate(run.ms);
  };
  const bare = async () => rate(await ui.evaluate(timeBareWidget, sample.toString(), SIZE, options));

  /** The pair of runs with the median ratio. Taking turns exposes both sides to the same load on the machine. */
  const compare = async () => {
    const pairs = [];
    while (pairs.length < RUNS) {
      pairs.push({ peer: { name: "xterm.js in the page", value: await bare() }, value: await fromServer() });
    }
    pairs.sort((a, b) => a.value / a.peer.value - b.value / b.peer.value);
    return { unit: "MiB/s", ...pairs[RUNS >> 1] };
  };

  report({ name: "server to screen", ...(await compare()), target: { atLeast: 0.8 } });
  await workspace.control("开启关键字高亮");
  await ui.waitFor("关闭关键字高亮");
  report({ name: "server to screen, highlighting on", ...(await compare()) });
  report({ name: "longest frame during the floods", unit: "ms", value: longestFrameMs });

  const { ended, prompt } = await timeInterrupt(workspace);
  report({ name: "Ctrl+C until `yes` has ended", unit: "ms", value: ended, target: { atMost: 1000 } });
  report({ name: "Ctrl+C until the prompt shows", unit: "ms", value: prompt, target: { atMost: 1000 } });
};

export default benchmark;
