import { randomInt } from "node:crypto";
import { once } from "node:events";
import { type AddressInfo, connect, createServer, type Server, type Socket } from "node:net";
import { onCleanup } from "./cleanup";
import type { Process } from "./process";
import { waitFor } from "./wait";

export const LOOPBACK = "127.0.0.1";

/** A port that nothing listens on, from below the range that the system hands to outgoing connections. */
export async function freePort(): Promise<number> {
  for (;;) {
    const port = randomInt(12_000, 32_000);
    const server = createServer().listen(port, LOOPBACK);
    try {
      await once(server, "listening");
    } catch {
      continue;
    }
    await once(server.close(), "close");
    return port;
  }
}

export function isListening(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect(port, LOOPBACK, () => {
      socket.destroy();
      resolve(true);
    }).on("error", () => resolve(false));
  });
}

/** Starts a server program on a free port and waits until it accepts connections. */
export async function startOnFreePort(start: (port: number) => Process): Promise<{ port: number; process: Process }> {
  const port = await freePort();
  const process = start(port);
  await waitFor(
    async () => {
      if (process.status !== undefined) throw new Error(`could not start ${process.describe()}`);
      return isListening(port);
    },
    () => `port ${port} of ${process.describe()}`,
  );
  return { port, process };
}

/** Puts a `net` or `http` server on a loopback port, which it returns. Clean-up closes it and its connections. */
export async function listen(server: Server): Promise<number> {
  const sockets = new Set<Socket>();
  server.on("connection", (socket) => {
    sockets.add(socket);
    // Tests drop connections on purpose.
    socket.on("error", () => {}).on("close", () => sockets.delete(socket));
  });
  await once(server.listen(0, LOOPBACK), "listening");
  onCleanup(() => {
    server.close();
    for (const socket of sockets) socket.destroy();
  });
  return (server.address() as AddressInfo).port;
}
