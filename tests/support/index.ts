// What whole-program tests and benchmarks start. Everything here cleans up after itself.
//
//   const server = await startSshd();
//   const app = await startHeadless();
//   const pane = await app.openPane(await app.connect(server));
//   expect(await pane.run("echo $HOME")).toBe(server.home);

export { hasPrivateAccounts } from "./account";
export type { Backend, Json, Session } from "./backend";
export { onCleanup } from "./cleanup";
export { measuresMemory, privateEnvironment, programPath, tempDir, writeFiles, writeScript } from "./folders";
export { type Headless, startHeadless } from "./headless";
export type { Pane } from "./pane";
export { freePort, isListening, LOOPBACK, listen, startOnFreePort } from "./ports";
export { cpuSeconds, isAlive, Process, processTree, programName, residentBytes, run } from "./process";
export { startHttpProxy, startSocksProxy } from "./proxies";
export { type Relay, startRelay } from "./relay";
export { sampleLog } from "./sample-log";
export { generateKey, type SshKey, startAgent } from "./ssh-keys";
export { type SshServer, startDropbear, startSshd, startTamperingSsh, startTinysshd } from "./ssh-server";
export { waitFor } from "./wait";
