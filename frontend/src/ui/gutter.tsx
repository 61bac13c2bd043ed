import { type PointerEvent, useState } from "react";

export interface GutterProps {
  /** "horizontal" lies between neighbours that stand side by side. */
  direction: "horizontal" | "vertical";
  /** Called on every move of a drag. */
  onDrag: (pointer: { clientX: number; clientY: number }) => void;
}

/** The draggable bar between two areas. It holds the pointer during a drag, so terminals underneath see nothing. */
export function Gutter({ direction, onDrag }: GutterProps) {
  const [dragging, setDragging] = useState(false);
  function start(event: PointerEvent) {
    if (event.button !== 0) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    setDragging(true);
  }
  return (
    <div
      className={`touch-none ${direction === "horizontal" ? "split-gutter-h" : "split-gutter-v"}`}
      data-dragging={dragging}
      onPointerDown={start}
      onPointerMove={dragging ? onDrag : undefined}
      onLostPointerCapture={() => setDragging(false)}
    />
  );
}
