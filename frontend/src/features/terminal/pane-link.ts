import { serialQueue } from "@/lib/serial-queue";
import { backend, type SessionKind } from "@/platform";

/** How long closing waits for a pane to report its end. */
const endReportLimitMs = 2000;

/**
 * One opening of a back-end pane. The back end runs commands side by side, so the link sends one at a time:
 * keystrokes keep their order, and those typed while the shell is still opening are not lost.
 */
export class PaneLink {
  readonly #inTurn = serialQueue();
  /** Rejects with the back end's refusal. */
  readonly opened: Promise<void>;
  readonly #ended: Promise<void>;
  /** To be called when the back end reports the pane's end. */
  markEnded = () => {};

  constructor(
    private readonly kind: SessionKind,
    private readonly paneId: string,
    /** The leaf's reconnect counter at this opening. */
    readonly reconnectNonce: number,
    open: () => Promise<void>,
  ) {
    this.opened = this.#inTurn(open);
    this.#ended = new Promise((resolve) => {
      this.markEnded = resolve;
      this.opened.catch(() => resolve());
    });
  }

  write(data: string, encoding: string): Promise<void> {
    return this.#inTurn(() => backend.writeShellPane(this.kind, this.paneId, data, encoding));
  }

  resize(cols: number, rows: number): void {
    this.#inTurn(() => backend.resizeShellPane(this.kind, this.paneId, cols, rows)).catch(() => {});
  }

  /** Never fails, and does not queue behind a write that the peer refuses to take. */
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
