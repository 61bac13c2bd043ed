import { bytesToBase64 } from "../../base64";
import type { DemoCommands, DemoEmit } from "../../demo-seam";
import type { RemoteFiles } from "../server/files";
import { LineEditor } from "./line-editor";
import { ServerShell } from "./server-shell";
import { switchConsole } from "./switch-console";

const bannerDelayMs = 40;

/** The terminal panes of demo sessions. */
export function createPanes(files: RemoteFiles, emit: DemoEmit) {
  const editors = new Map<string, LineEditor>();

  function emitText(paneId: string, text: string) {
    if (text) emit("terminal-data", { paneId, dataB64: bytesToBase64(new TextEncoder().encode(text)) });
  }

  /** A pane that is opened again keeps its shell, and with it the working directory. */
  function startEditor(paneId: string, protocol: string): LineEditor {
    const previous = editors.get(paneId)?.target;
    const shell = previous instanceof ServerShell ? previous : new ServerShell(files);
    const editor = new LineEditor(protocol === "telnet" ? switchConsole : shell);
    editors.set(paneId, editor);
    return editor;
  }

  function openPane(paneId: string, protocol: string, hostLabel?: string) {
    const editor = startEditor(paneId, protocol);
    setTimeout(() => emitText(paneId, editor.greeting(hostLabel)), bannerDelayMs);
  }

  const commands: DemoCommands = {
    write_shell_pane({ paneId, data }) {
      const editor = editors.get(paneId) ?? startEditor(paneId, "ssh");
      emitText(paneId, editor.type(data));
    },
    close_shell_pane: ({ paneId }) => void editors.delete(paneId),
  };
  return { openPane, commands };
}
