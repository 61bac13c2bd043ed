/**
 * What the store asks of the terminal behind a pane. The terminal feature owns the terminals and fills this in when its
 * module loads; until then no pane has a terminal and every call does nothing.
 */
export interface PaneIo {
  /** Drops the pane's terminal; settles when its back-end pane has closed. */
  release(paneId: string): Promise<void>;
  /** Lets the pane's back-end shell go before a reconnection replaces it. */
  retire(paneId: string): Promise<void>;
  /** Notes that the pane's back-end shell has ended. */
  markEnded(paneId: string): void;
  /** Tells the user in the pane that its shell has ended for good, with the back end's reason if any. */
  noticeEnded(paneId: string, reason: string | null | undefined): void;
  /**
   * Sends typed data into the pane: settles once it is written or taken by a running file transfer, or gives `null`
   * when no live link carries it and the store should send it itself.
   */
  write(paneId: string, data: string): Promise<void> | null;
}

const idle: PaneIo = {
  release: () => Promise.resolve(),
  retire: () => Promise.resolve(),
  markEnded: () => {},
  noticeEnded: () => {},
  write: () => null,
};

let current = idle;

export function paneIo(): PaneIo {
  return current;
}

export function providePaneIo(io: PaneIo): void {
  current = io;
}
