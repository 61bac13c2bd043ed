import { connect, createServer, type Socket } from "node:net";
import { LOOPBACK, listen } from "./ports";

const MAX_IN_FLIGHT = 64 << 20;

/** A network between the program and a loopback port that can be slow, silent or broken. */
export class Relay {
  port = 0;
  /** Connections accepted so far. */
  connections = 0;
  /** Bytes passed toward the server (`up`) and toward the client (`down`). */
  readonly bytes = { up: 0, down: 0 };
  private readonly sockets = new Set<Socket>();
  private readonly valves = new Set<() => void>();
  private frozen = false;
  private budget = Number.POSITIVE_INFINITY;
  private whenSpent = () => {};

  constructor(
    private readonly target: number,
    public roundTripMs: number,
  ) {}

  /** Resets every open connection. New ones are still accepted. */
  cut(): void {
    for (const socket of this.sockets) socket.connecting ? socket.destroy() : socket.resetAndDestroy();
  }

  /** Passes nothing more but keeps the connections open, like an unplugged cable. */
  freeze(): void {
    this.frozen = true;
  }

  thaw(): void {
    this.frozen = false;
    for (const valve of this.valves) valve();
  }

  /** Cuts or freezes once so many more bytes have passed, in both directions together. */
  after(bytes: number, action: "cut" | "freeze"): Promise<void> {
    this.budget = bytes;
    return new Promise((resolve) => {
      this.whenSpent = () => resolve(this[action]());
    });
  }

  accept(client: Socket): void {
    this.connections++;
    const server = connect({ port: this.target, host: LOOPBACK, allowHalfOpen: true, noDelay: true });
    this.carry(client, server, "up");
    this.carry(server, client, "down");
  }

  private carry(from: Socket, to: Socket, direction: "up" | "down"): void {
    // A null chunk is the end of the stream.
    const queue: { due: number; chunk: Buffer | null }[] = [];
    let queuedBytes = 0;
    let timer: NodeJS.Timeout | undefined;

    const pass = () => {
      clearTimeout(timer);
      while (queue.length > 0 && !this.frozen && !to.destroyed && !to.writableNeedDrain) {
        const { due, chunk } = queue[0];
        if (due > performance.now()) {
          timer = setTimeout(pass, due - performance.now());
          break;
        }
        queue.shift();
        if (chunk) {
          queuedBytes -= chunk.length;
          to.write(chunk);
          this.count(direction, chunk.length);
        } else {
          to.end();
        }
      }
      if (queuedBytes > (this.roundTripMs > 0 ? MAX_IN_FLIGHT : 0)) from.pause();
      else from.resume();
    };
    const enqueue = (chunk: Buffer | null) => {
      queue.push({ due: performance.now() + this.roundTripMs / 2, chunk });
      queuedBytes += chunk?.length ?? 0;
      pass();
    };

    this.sockets.add(from);
    this.valves.add(pass);
    from.on("data", enqueue).on("end", () => enqueue(null));
    from.on("error", () => to.destroy());
    from.on("close", () => {
      this.sockets.delete(from);
      if (!from.readableEnded) to.destroy();
    });
    to.on("drain", pass).on("close", () => this.valves.delete(pass));
  }

  private count(direction: "up" | "down", length: number): void {
    this.bytes[direction] += length;
    this.budget -= length;
    if (this.budget > 0) return;
    this.budget = Number.POSITIVE_INFINITY;
    this.whenSpent();
  }
}

export async function startRelay(targetPort: number, { roundTripMs = 0 } = {}): Promise<Relay> {
  const relay = new Relay(targetPort, roundTripMs);
  relay.port = await listen(createServer({ allowHalfOpen: true, noDelay: true }, (client) => relay.accept(client)));
  return relay;
}
