import { join } from "node:path";
import { tempDir, writeFiles } from "./folders";
import { LOOPBACK, startOnFreePort } from "./ports";
import { Process } from "./process";

export interface Proxy {
  /** "host:port" */
  address: string;
  process: Process;
}

/** microsocks, asking for a login. */
export function startSocksProxy(username: string, password: string): Promise<Proxy> {
  return startProxy(
    (port) => new Process("microsocks", ["-i", LOOPBACK, "-p", `${port}`, "-u", username, "-P", password]),
  );
}

/** tinyproxy, asking for a login. It takes only letters and digits for one. */
export function startHttpProxy(username: string, password: string): Promise<Proxy> {
  return startProxy((port) => {
    const config = `Port ${port}\nListen ${LOOPBACK}\nBasicAuth ${username} ${password}\n`;
    return new Process("tinyproxy", ["-d", "-c", join(writeFiles(tempDir("proxy"), { config }), "config")]);
  });
}

async function startProxy(start: (port: number) => Process): Promise<Proxy> {
  const { port, process } = await startOnFreePort(start);
  return { address: `${LOOPBACK}:${port}`, process };
}
