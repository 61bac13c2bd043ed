import { setTimeout as sleep } from "node:timers/promises";
import type { SshServer } from "../support";

const FREEZE_MS = 6000;

export interface Fault {
  name: string;
  /** Whether the sessions must carry on as if nothing had happened. */
  harmless?: boolean;
  /** Leaves the server listening again. */
  strike(server: SshServer, closeSessions: () => Promise<unknown>): Promise<void>;
}

async function freeze(server: SshServer): Promise<void> {
  server.freeze();
  await sleep(FREEZE_MS);
}

export const faults: Fault[] = [
  { name: "frozen and thawed", harmless: true, strike: (server) => freeze(server).then(() => server.thaw()) },
  { name: "killed and restarted", strike: (server) => server.restart() },
  { name: "frozen, then killed", strike: (server) => freeze(server).then(() => server.restart()) },
  { name: "connections dropped", strike: async (server) => server.dropConnections() },
  {
    name: "left while frozen",
    async strike(server, closeSessions) {
      await freeze(server);
      await closeSessions();
      await server.restart();
    },
  },
];
