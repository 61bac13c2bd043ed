import { setTimeout as sleep } from "node:timers/promises";
import { cpuSeconds, type Json, residentBytes, startHeadless } from "../tests/support";
import { openWindow } from "../tests/support/screen";
import { type Benchmark, MIB, seconds } from "./support/figure";

const CALLS = 2000;
const IDLE_SECONDS = 5;

async function callInTurn(count: number, invoke = (window as Json).__TESSARON__.invoke): Promise<void> {
  for (let call = 0; call < count; call++) await invoke("get_vault_lock_status");
}

export default (async (report) => {
  const ui = await openWindow();
  const headless = await startHeadless();

  const throughBridge = await seconds(() => ui.evaluate<[number], unknown>(callInTurn, CALLS));
  const throughPipe = await seconds(() => callInTurn(CALLS, (command: string) => headless.invoke(command)));
  report({
    name: "a command's round trip from the page",
    unit: "ms",
    value: (throughBridge * 1000) / CALLS,
    peer: { name: "over a pipe", value: (throughPipe * 1000) / CALLS },
  });

  const busyBefore = cpuSeconds(ui.pid);
  await sleep(IDLE_SECONDS * 1000);
  const idleLoad = ((cpuSeconds(ui.pid) - busyBefore) / IDLE_SECONDS) * 100;
  report({ name: "processor use while idle", unit: "%", value: idleLoad, target: { atMost: 1 } });
  report({ name: "memory, without the web process", unit: "MiB", value: residentBytes(ui.pid) / MIB });
}) satisfies Benchmark;
