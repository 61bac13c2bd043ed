import { type DragEvent, type RefObject, useState } from "react";
import { backend } from "@/platform";
import { useSubscription } from "@/ui";

/** Marks an element as standing for a remote folder. The innermost mark under the pointer takes a drop. */
export const dropFolder = (folder: string) => ({ "data-sftp-remote-drop-dir": folder });

function dropFolderAt(target: EventTarget | null): string | null {
  const marked = target instanceof Element ? target.closest<HTMLElement>("[data-sftp-remote-drop-dir]") : null;
  return marked?.dataset.sftpRemoteDropDir ?? null;
}

export function dragSource(type: string, payload: () => unknown, effect: "copy" | "copyMove" = "copy") {
  return {
    draggable: true,
    onDragStart({ dataTransfer }: DragEvent) {
      dataTransfer.setData(type, JSON.stringify(payload()));
      dataTransfer.effectAllowed = effect;
    },
  };
}

/** Takes drags of these types from inside the page. `hover` is the marked folder under one, "" without a mark. */
export function useDropZone(handlers: Record<string, (data: DataTransfer, folder: string) => unknown>) {
  const [hover, setHover] = useState<string | null>(null);
  const typeOf = ({ dataTransfer }: DragEvent) =>
    Object.keys(handlers).find((type) => dataTransfer.types.includes(type));
  function accept(event: DragEvent) {
    if (!typeOf(event)) return;
    event.preventDefault();
    setHover(dropFolderAt(event.target) ?? "");
  }
  const props = {
    onDragEnter: accept,
    onDragOver: accept,
    onDragLeave: () => setHover(null),
    onDrop(event: DragEvent) {
      const type = typeOf(event);
      setHover(null);
      if (!type) return;
      event.preventDefault();
      handlers[type](event.dataTransfer, dropFolderAt(event.target) ?? "");
    },
  };
  return { hover, props };
}

/** Takes files that the system drops on a marked folder inside `area`. Returns the folder that they hover over. */
export function useNativeDrop(area: RefObject<Element | null>, onDrop: (paths: string[], folder: string) => unknown) {
  const [hover, setHover] = useState<string | null>(null);
  useSubscription(backend.subscribeNativeFileDrop, ({ type, paths, x, y }) => {
    const element = type === "leave" ? null : document.elementFromPoint(x, y);
    const folder = area.current?.contains(element) ? dropFolderAt(element) : null;
    setHover(type === "drop" ? null : folder);
    if (type === "drop" && folder && paths.length > 0) onDrop(paths, folder);
  });
  return hover;
}
