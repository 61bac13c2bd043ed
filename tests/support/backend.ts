import { randomUUID } from "node:crypto";
import { Pane } from "./pane";
import type { SshServer } from "./ssh-server";
import { waitFor } from "./wait";

// biome-ignore lint/suspicious/noExplicitAny: tests assert on the shape of what arrives, they do not assume it
export type Json = any;
export type Args = Record<string, unknown>;

export type Reply = { id: number; ok: true; data: Json } | { id: number; ok: false; error: string };
export type Message = Reply | { event: string; payload: Json };

export interface Session {
  sessionId: string;
  hostLabel: string;
  homeDir: string;
  hostId: string;
}

/** The back end as the page sees it, commands and events, and the steps that most tests begin with. */
export abstract class Backend {
  private readonly handlers = new Set<(event: string, payload: Json) => void>();
  private readonly history: { event: string; payload: Json; taken: boolean }[] = [];
  private readonly callers = new Map<number, (reply: Reply) => void>();
  private lastId = 0;

  /** Throws when waiting for the program has become pointless. */
  abstract assertRunning(): void;

  protected abstract send(id: number, command: string, args: Args): void;

  /** Unlike a promise, the callback runs before any event that follows the reply. */
  request(command: string, args: Args, onReply: (reply: Reply) => void): void {
    this.callers.set(++this.lastId, onReply);
    this.send(this.lastId, command, args);
  }

  /** Rejects with an `Error` whose message is the back end's error text. */
  async invoke<T = Json>(command: string, args: Args = {}): Promise<T> {
    this.assertRunning();
    const reply = await new Promise<Reply>((resolve) => this.request(command, args, resolve));
    if (!reply.ok) throw new Error(reply.error);
    return reply.data;
  }

  /** The error text of a command that must fail. */
  async failure(command: string, args?: Args): Promise<string> {
    let result: unknown;
    try {
      result = await this.invoke(command, args);
    } catch (error) {
      this.assertRunning();
      return (error as Error).message;
    }
    throw new Error(`${command} succeeded with ${JSON.stringify(result)}`);
  }

  /** Returns the function that stops listening. */
  on<T = Json>(event: string, handler: (payload: T) => void): () => void {
    return this.onEvery((name, payload) => name === event && handler(payload));
  }

  onEvery(handler: (event: string, payload: Json) => void): () => void {
    this.handlers.add(handler);
    return () => this.handlers.delete(handler);
  }

  /** The payloads of this event so far. Terminal output is not kept here: a `Pane` gathers it. */
  events<T = Json>(event: string): T[] {
    return this.history.filter((entry) => entry.event === event).map((entry) => entry.payload);
  }

  /** The first matching event that no earlier call has returned, whether it has arrived already or is yet to. */
  async nextEvent<T = Json>(event: string, accept: (payload: T) => unknown = () => true): Promise<T> {
    const take = () => {
      const entry = this.history.find((each) => each.event === event && !each.taken && accept(each.payload));
      if (entry) entry.taken = true;
      else this.assertRunning();
      return entry;
    };
    const describe = () => `${event} (${accept}); the last ones: ${JSON.stringify(this.events(event).slice(-3))}`;
    return (await waitFor(take, describe)).payload;
  }

  /** Saves the settings with some changed. A block such as `mcp` is merged key by key. */
  async updateSettings(changes: Args): Promise<Json> {
    const settings = await this.invoke("get_settings");
    for (const [key, value] of Object.entries(changes)) {
      const isBlock = value !== null && typeof value === "object" && !Array.isArray(value);
      settings[key] = isBlock ? { ...settings[key], ...value } : value;
    }
    return this.invoke("save_settings", { settings });
  }

  /** Saves a host that logs in to the server with its key, unless `fields` say otherwise. Returns the host's view. */
  saveHost(server: SshServer, fields: Args = {}): Promise<Json> {
    const input = { name: `server-${server.port}`, group: "Tests", ...server.login, ...fields };
    return this.invoke("upsert_host", { input });
  }

  /** Runs `action` while answering every host-key prompt with trust. */
  async trusting<T>(action: () => Promise<T>): Promise<T> {
    const stop = this.on("host-key-verify", ({ promptId }) => {
      // Should the answer fail, so does the action.
      this.invoke("resolve_host_key_prompt", { promptId, trust: true }).catch(() => {});
    });
    return action().finally(stop);
  }

  /** Saves a host, trusts its key and connects. */
  async connect(server: SshServer, fields: Args = {}): Promise<Session> {
    const hostId = (await this.saveHost(server, fields)).id;
    return { ...(await this.trusting(() => this.invoke("connect_host", { hostId }))), hostId };
  }

  async openPane({ sessionId }: { sessionId: string }, { cols = 120, rows = 30 } = {}): Promise<Pane> {
    const pane = new Pane(this, randomUUID(), "shell");
    await this.invoke("open_shell_pane", { sessionId, paneId: pane.id, cols, rows });
    return pane;
  }

  async openLocalPane({ cols = 120, rows = 30, shell = null as string | null } = {}): Promise<Pane> {
    const pane = new Pane(this, randomUUID(), "local");
    await this.invoke("open_local_pane", { paneId: pane.id, cols, rows, shell });
    return pane;
  }

  protected receive(message: Message): void {
    if ("event" in message) {
      if (message.event !== "terminal-data") this.history.push({ ...message, taken: false });
      for (const handler of this.handlers) handler(message.event, message.payload);
    } else {
      this.callers.get(message.id)?.(message);
      this.callers.delete(message.id);
    }
  }

  /** Fails the commands that wait for a program that has gone. */
  protected abandon(error: string): void {
    for (const id of this.callers.keys()) this.receive({ id, ok: false, error });
  }
}
