import { stripVTControlCharacters } from "node:util";
import type { Backend } from "./backend";
import { matches, waitFor } from "./wait";

/** A terminal pane without a screen: it gathers the output and types. */
export class Pane {
  /** Bytes received so far. */
  received = 0;
  /** Switch off before a flood: the output is then only counted. */
  keepOutput = true;
  private chunks: Buffer[] = [];
  private commandsRun = 0;

  constructor(
    private readonly backend: Backend,
    readonly id: string,
    private readonly kind: "shell" | "local",
  ) {
    backend.on("terminal-data", ({ paneId, dataB64 }) => {
      if (paneId !== id) return;
      this.received += Buffer.byteLength(dataB64, "base64");
      if (this.keepOutput) this.chunks.push(Buffer.from(dataB64, "base64"));
    });
  }

  get bytes(): Buffer {
    return Buffer.concat(this.chunks);
  }

  /** The output as UTF-8, without escape sequences and carriage returns. */
  get text(): string {
    return stripVTControlCharacters(this.bytes.toString()).replaceAll("\r", "");
  }

  clear(): void {
    this.chunks = [];
  }

  write(data: string, encoding: string | null = null): Promise<null> {
    return this.backend.invoke(`write_${this.kind}_pane`, { paneId: this.id, data, encoding });
  }

  /** Returns all the text, once it holds the pattern. */
  async waitForText(pattern: string | RegExp): Promise<string> {
    await waitFor(
      () => {
        if (matches(this.text, pattern)) return true;
        this.backend.assertRunning();
      },
      () => `${pattern} in a pane that shows:\n${this.text.slice(-2000)}`,
    );
    return this.text;
  }

  /** Types a command into a POSIX shell, waits for its end and returns what it printed, trimmed. */
  async run(command: string): Promise<string> {
    const n = ++this.commandsRun;
    // The quotes keep the echo of the typed line from matching.
    await this.write(`echo begin''-${n}; ${command}; echo end''-${n}\r`);
    const output = new RegExp(`begin-${n}\n([^]*)end-${n}\n`);
    return output.exec(await this.waitForText(output))?.[1].trim() ?? "";
  }

  resize(cols: number, rows: number): Promise<null> {
    return this.backend.invoke(`resize_${this.kind}_pane`, { paneId: this.id, cols, rows });
  }

  close(): Promise<null> {
    return this.backend.invoke(`close_${this.kind}_pane`, { paneId: this.id });
  }

  /** Waits for the pane's end and returns the reason given. */
  async waitForClose(): Promise<string | null> {
    return (await this.backend.nextEvent("terminal-closed", ({ paneId }) => paneId === this.id)).reason;
  }
}
