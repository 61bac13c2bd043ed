import { setTimeout as sleep } from "node:timers/promises";
import { cpuSeconds, type Json, processTree, residentBytes, startHeadless, startSshd, waitFor } from "../tests/support";
import { type NativeWindow, openWindow, Workspace } from "../tests/support/screen";
import { type Benchmark, type Figure, MIB, seconds } from "./support/figure";

const CALLS = 2000;
const IDLE_SECONDS = 5;
/** Several of the dashboard's refreshes. */
const DASHBOARD_SECONDS = 20;
const FLOOD_BYTES = 200 * MIB;
const FLOOD = `head -c ${FLOOD_BYTES} /dev/zero\r`;

async function callInTurn(count: number, invoke = (window as Json).__TESSARON__.invoke): Promise<void> {
  for (let call = 0; call < count; call++) await invoke("get_vault_lock_status");
}

/** Runs in the page: floods a pane that no terminal shows, and waits for that much output. */
async function receiveFlood(req: object, data: string, bytes: number): Promise<void> {
  const { invoke, listen } = (window as Json).__TESSARON__;
  const { sessionId } = await invoke("quick_connect", { req });
  await invoke("open_shell_pane", { sessionId, paneId: "flood", cols: 80, rows: 24 });
  await new Promise((resolve) => {
    listen("terminal-data", ({ dataB64 }: Json) => {
      bytes -= (dataB64.length * 3) / 4;
      if (bytes <= 0) resolve(null);
    });
    invoke("write_shell_pane", { paneId: "flood", data });
  });
}

async function idleLoad({ pid }: NativeWindow): Promise<Figure> {
  const before = cpuSeconds(pid);
  await sleep(IDLE_SECONDS * 1000);
  const value = ((cpuSeconds(pid) - before) / IDLE_SECONDS) * 100;
  return { name: "processor use while idle", unit: "%", value, target: { atMost: 1 } };
}

/** The share of a processor that the program and its web processes take over `duration` seconds. */
async function processorUse({ pid }: NativeWindow, duration: number): Promise<number> {
  const total = () => processTree(pid).reduce((sum, member) => sum + cpuSeconds(member), 0);
  const before = total();
  await sleep(duration * 1000);
  return ((total() - before) / duration) * 100;
}

/** The dashboard of a connected session, open against closed: both poll the server every 2 s. */
async function dashboardLoad(): Promise<Figure> {
  const { ui } = await Workspace.open(openWindow);
  await ui.click("负载仪表盘");
  await ui.waitForText(/端口\(\d+\)/);
  const open = await processorUse(ui, DASHBOARD_SECONDS);
  await ui.click("收起仪表盘");
  await ui.waitForGone("收起仪表盘");
  const closed = await processorUse(ui, DASHBOARD_SECONDS);
  const peer = { name: "with it closed", value: closed };
  return { name: "processor use, load dashboard open", unit: "%", value: open, peer, target: { atMost: 3 } };
}

export default (async (report) => {
  const server = await startSshd();
  const ui = await openWindow({ settings: { autoAcceptUnknownHostKey: true } });
  const headless = await startHeadless();
  const peer = (value: number) => ({ name: "over a pipe", value });

  const inPage = await seconds(() => ui.evaluate<[number], unknown>(callInTurn, CALLS));
  const piped = await seconds(() => callInTurn(CALLS, (command: string) => headless.invoke(command)));
  const perCall = 1000 / CALLS;
  report({ name: "a command's round trip", unit: "ms", value: inPage * perCall, peer: peer(piped * perCall) });

  report(await idleLoad(ui));
  const atRest = residentBytes(ui.pid, "heap");
  report({ name: "heap, without the web process", unit: "MiB", value: atRest / MIB });

  const toPage = await seconds(() => ui.evaluate(receiveFlood, server.login, FLOOD, FLOOD_BYTES));
  const pane = await headless.openPane(await headless.connect(server));
  pane.keepOutput = false;
  const toPipe = await seconds(() => pane.write(FLOOD).then(() => waitFor(() => pane.received >= FLOOD_BYTES)));
  const size = FLOOD_BYTES / MIB;
  report({ name: "pane output into the page", unit: "MiB/s", value: size / toPage, peer: peer(size / toPipe) });
  report({ name: "heap gained by that flood", unit: "MiB", value: (residentBytes(ui.pid, "heap") - atRest) / MIB });
  report(await dashboardLoad());
}) satisfies Benchmark;
