import { setTimeout as sleep } from "node:timers/promises";
import { type Args, Backend, type Json } from "../backend";
import type { Screen } from "./screen";

const POLL_MS = 25;

/** Runs in the page: sends the requests, and returns the replies and events gathered since the last visit. */
function exchange(requests: { id: number; command: string; args: Args }[]): Json[] {
  const bridge = (window as Json).__TESSARON__;
  if (!bridge.tap) {
    bridge.tap = { messages: [], panes: new Set() };
    const deliver = bridge.deliver;
    // The page's own terminals may be flooded: only the output of the test's panes is taken along.
    const wanted = ({ event, payload }: Json) =>
      event && (event !== "terminal-data" || bridge.tap.panes.has(payload.paneId));
    // Output that came as text is taken along as the event that it stands for.
    const asEvent = ({ output: paneId, at }: Json, output: Record<string, string>) => {
      const bytes = new TextEncoder().encode(output[at]);
      return { event: "terminal-data", payload: { paneId, dataB64: (bytes as Json).toBase64() } };
    };
    bridge.deliver = (batch: string, output: Record<string, string> = {}) => {
      for (const message of JSON.parse(batch)) {
        if (!("output" in message)) wanted(message) && bridge.tap.messages.push(message);
        else if (bridge.tap.panes.has(message.output)) bridge.tap.messages.push(asEvent(message, output));
      }
      deliver(batch, output);
    };
  }
  for (const { id, command, args } of requests) {
    if (command.startsWith("open_")) bridge.tap.panes.add(args.paneId);
    bridge.invoke(command, args).then(
      (data: unknown) => bridge.tap.messages.push({ id, ok: true, data }),
      (error: unknown) => bridge.tap.messages.push({ id, ok: false, error }),
    );
  }
  return bridge.tap.messages.splice(0);
}

/** The back end of a real window, reached through its page's bridge. */
export class PageBackend extends Backend {
  private readonly requests: { id: number; command: string; args: Args }[] = [];
  private lost: unknown;

  constructor(screen: Screen) {
    super();
    this.poll(screen).catch((error) => {
      this.lost = error;
      this.abandon(String(error));
    });
  }

  assertRunning(): void {
    if (this.lost) throw this.lost;
  }

  protected send(id: number, command: string, args: Args): void {
    this.requests.push({ id, command, args });
  }

  /** Ends only by failing, when the window has gone. */
  private async poll(screen: Screen): Promise<void> {
    for (;;) {
      for (const message of await screen.evaluate(exchange, this.requests.splice(0))) this.receive(message);
      await sleep(POLL_MS);
    }
  }
}
