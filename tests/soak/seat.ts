import assert from "node:assert/strict";
import { randomBytes, randomUUID } from "node:crypto";
import { existsSync, readFileSync, rmSync } from "node:fs";
import { connect } from "node:net";
import { join } from "node:path";
import { buffer } from "node:stream/consumers";
import { freePort, type Headless, LOOPBACK, type Pane, tempDir, waitFor, writeFiles } from "../support";
import type { Agent } from "../support/mcp";
import { RemoteFiles } from "../support/sftp";

/** What all seats share. */
export interface Stage {
  app: Headless;
  agent: Agent;
  hostId: string;
  echoPort: number;
  closedPanes: Set<string>;
}

const LINES = Array.from({ length: 2000 }, (_, index) => index + 1).join("\n");
const TUNNEL_BYTES = 64 << 10;
const FILE_BYTES = 700_000;

/** One file that is sent again and again, so that a transfer which a fault broke off is resumed in the next round. */
export class Cargo {
  readonly content = randomBytes(FILE_BYTES);
  readonly source = join(writeFiles(tempDir("source"), { cargo: this.content }), "cargo");
  readonly folders = { upload: tempDir("uploads"), download: tempDir("downloads") };
}

type TunnelKind = "local" | "remote";

/** Gives the port that leads to the echo server. Among so many seats, two may pick the same free port. */
async function openTunnel({ app, echoPort }: Stage, sessionId: string, kind: TunnelKind): Promise<number> {
  for (let attempt = 1; ; attempt++) {
    const entrance = await freePort();
    const [localPort, remotePort] = kind === "local" ? [entrance, echoPort] : [echoPort, entrance];
    try {
      await app.invoke("create_tunnel", { req: { sessionId, kind, localPort, remoteHost: LOOPBACK, remotePort } });
      return entrance;
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
}

/** One session with a pane and a tunnel, and what a user does with it. Each activity checks the bytes it gets back. */
export class Seat {
  private constructor(
    private readonly stage: Stage,
    private readonly cargo: Cargo,
    private readonly files: RemoteFiles,
    private readonly pane: Pane,
    private readonly entrance: number,
  ) {}

  static async open(stage: Stage, cargo: Cargo, kind: TunnelKind): Promise<Seat> {
    const { app, hostId } = stage;
    const { sessionId } = await app.invoke("connect_host", { hostId });
    const pane = await app.openPane({ sessionId });
    await pane.waitForText("test$ ");
    const entrance = await openTunnel(stage, sessionId, kind);
    return new Seat(stage, cargo, new RemoteFiles(app, sessionId), pane, entrance);
  }

  readonly activities: Record<string, () => Promise<void>> = {
    pane: () => this.print(),
    upload: () => this.transfer("upload"),
    tunnel: () => this.echo(),
    download: () => this.transfer("download"),
    agent: () => this.askAgent(),
  };

  close(): Promise<void> {
    return this.stage.app.invoke("disconnect_session", { sessionId: this.files.sessionId });
  }

  private async print(): Promise<void> {
    this.pane.clear();
    await this.pane.write("echo be''gin; seq 2000; echo e''nd\r");
    const printed = () => /begin\n(.*)\nend\n/s.exec(this.pane.text)?.[1];
    await waitFor(() => printed() || this.stage.closedPanes.has(this.pane.id), "a pane's output or its end");
    if (!printed()) throw new Error("the pane has closed");
    assert(printed() === LINES, "a pane's output is corrupted");
  }

  private async transfer(direction: "upload" | "download"): Promise<void> {
    const { source, folders, content } = this.cargo;
    const [{ status, error }] = await this.files.transfer(direction, source, folders[direction]);
    const target = join(folders[direction], "cargo");
    // Under its own name a file is whole or absent, however the transfer ended.
    if (status === "completed" || existsSync(target)) {
      assert(existsSync(target) && readFileSync(target).equals(content), `a ${status} ${direction} is corrupted`);
      rmSync(target);
    }
    if (status !== "completed") throw new Error(`the ${direction} ended as ${status}: ${error}`);
  }

  private async echo(): Promise<void> {
    const sent = randomBytes(TUNNEL_BYTES);
    const heard = await buffer(connect({ port: this.entrance, host: LOOPBACK, allowHalfOpen: true }).end(sent));
    assert(heard.equals(sent.subarray(0, heard.length)), "a tunnel's bytes are corrupted");
    if (heard.length < sent.length) throw new Error("the tunnel ended early");
  }

  private async askAgent(): Promise<void> {
    const word = randomUUID();
    const command = { session_id: this.files.sessionId, command: `echo ${word}` };
    const { isError, text } = await this.stage.agent.call("ssh_exec", command);
    if (isError) throw new Error(text);
    assert(text.includes(`${word}\\n`), `a tool reports success without its output: ${text}`);
  }
}
