import { backend, type SessionKind } from "@/platform";

/** How long closing waits for a pane to report its end. */
const endReportLimitMs = 2000;

/** One opening of a back-end pane. What is typed while the shell is still opening waits for it, in order. */
export class PaneLink {
  readonly #ended: Promise<void>;
  /** To be called when the back end reports the pane's end. */
  markEnded = () => {};

  constructor(
    private readonly kind: SessionKind,
    private readonly paneId: string,
    /** The leaf's reconnect counter at this opening. */
    readonly reconnectNonce: number,
    /** Rejects with the back end's refusal. */
    readonly opened: Promise<void>,
  ) {
    this.#ended = new Promise((resolve) => {
      this.markEnded = resolve;
      opened.catch(() => resolve());
    });
  }

  write(data: string, encoding: string): Promise<void> {
    return this.opened.then(() => backend.writeShellPane(this.kind, this.paneId, data, encoding));
  }

  resize(cols: number, rows: number): void {
    this.opened.then(() => backend.resizeShellPane(this.kind, this.paneId, cols, rows)).catch(() => {});
  }

  /** Never fails. */
  async close(): Promise<void> {
    await this.opened.then(() => backend.closeShellPane(this.kind, this.paneId)).catch(() => {});
  }

  /** Closes and waits for the report of the end, which names only the pane and must not be taken for a successor's. */
  async retire(): Promise<void> {
    await this.close();
    const timer = setTimeout(this.markEnded, endReportLimitMs);
    await this.#ended;
    clearTimeout(timer);
  }
}
