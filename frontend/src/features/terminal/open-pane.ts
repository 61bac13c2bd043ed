import { backend } from "@/platform";
import { product } from "@/product";
import { appStore, type PaneLeaf } from "@/store";
import { PaneLink } from "./pane-link";
import type { PaneStreamState } from "./pane-streams";

const cyan = 36;
const red = 31;

/**
 * A full-screen program that died with its connection leaves its modes behind, and the next shell would be sent
 * mouse reports on a screen without scrollback. This undoes them and keeps the contents.
 */
function leaveProgramModes({ term }: PaneStreamState) {
  if (term.buffer.active.type === "alternate") term.write("\x1b[?1049l");
  term.write("\x1b[!p\x1b[?1000l\x1b[?1006l");
}

function writeNotice({ term }: PaneStreamState, color: number, text: string) {
  // An error text may quote the peer, so it gets no say over the terminal.
  term.write(`\r\n\x1b[${color}m[${product.name}] ${text.replace(/\p{Cc}/gu, " ")}\x1b[0m\r\n`);
}

/** Opens the back-end pane behind a terminal, unless it has been opened since the leaf's last reconnection. */
export function openPane(stream: PaneStreamState, { kind, sessionId, paneId, reconnectNonce = 0 }: PaneLeaf): void {
  if (stream.link?.reconnectNonce === reconnectNonce) return;
  if (stream.link) {
    stream.output.reset();
    leaveProgramModes(stream);
    writeNotice(stream, cyan, "Reconnecting session...");
  }
  const { term } = stream;
  const { protocol, hostLabel, localShell } = appStore.getState().sessions[sessionId] ?? {};
  const link = new PaneLink(
    kind,
    paneId,
    reconnectNonce,
    backend.openShellPane(kind, sessionId, paneId, term.cols || 96, term.rows || 28, protocol, hostLabel, localShell),
  );
  stream.link = link;
  link.opened.then(
    () => link.resize(term.cols, term.rows),
    (error) => {
      if (stream.link !== link) return;
      writeNotice(stream, red, `打开终端失败: ${error}`);
      appStore.getState().markPaneDisconnected(paneId);
    },
  );
}
