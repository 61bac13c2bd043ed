import { type ComponentProps, useEffect, useLayoutEffect } from "react";
import { createPortal } from "react-dom";
import { clamp } from "../lib/numbers";
import { cx } from "./cx";
import { levels } from "./dialog";
import { useLayer } from "./layers";

/** Space that a panel opened at a point leaves free to the right and below, however near the edges the point. */
export interface Room {
  right: number;
  bottom: number;
}

/** A point in the window, such as a mouse event, or the element under which to open. */
export type Anchor = { clientX: number; clientY: number; room?: Room } | Element;

const MARGIN = 6;
const GAP = 4;

function place(panel: HTMLElement, anchor: Anchor) {
  if (!(anchor instanceof Element) && anchor.room) {
    const { clientX, clientY, room } = anchor;
    panel.style.left = `${Math.max(0, Math.min(clientX, window.innerWidth - room.right))}px`;
    panel.style.top = `${Math.max(0, Math.min(clientY, window.innerHeight - room.bottom))}px`;
    return;
  }
  const { offsetWidth: width, offsetHeight: height } = panel;
  let [x, y] = anchor instanceof Element ? [0, 0] : [anchor.clientX, anchor.clientY];
  if (anchor instanceof Element) {
    const box = anchor.getBoundingClientRect();
    x = box.left + width + MARGIN <= window.innerWidth ? box.left : box.right - width;
    y = box.bottom + GAP + height + MARGIN <= window.innerHeight ? box.bottom + GAP : box.top - GAP - height;
  }
  panel.style.left = `${clamp(x, MARGIN, window.innerWidth - width - MARGIN)}px`;
  panel.style.top = `${clamp(y, MARGIN, window.innerHeight - height - MARGIN)}px`;
}

export interface PopoverProps extends ComponentProps<"div"> {
  anchor: Anchor;
  onClose: () => void;
}

/** A floating panel that stays inside the window and closes on Escape or on a press anywhere else. */
export function Popover({ anchor, onClose, className, ...rest }: PopoverProps) {
  const panel = useLayer<HTMLDivElement>(levels.menu, onClose);
  useLayoutEffect(() => {
    if (panel.current) place(panel.current, anchor);
  });
  useEffect(() => {
    window.addEventListener("resize", onClose);
    return () => window.removeEventListener("resize", onClose);
  }, [onClose]);
  return createPortal(
    // biome-ignore lint/a11y/noStaticElementInteractions: Escape does the same from the keyboard
    <div
      style={{ zIndex: levels.menu }}
      className="fixed inset-0"
      onContextMenu={(event) => event.preventDefault()}
      onMouseDown={(event) => {
        if (event.target !== event.currentTarget) return;
        event.preventDefault();
        onClose();
      }}
    >
      <div
        ref={panel}
        tabIndex={-1}
        className={cx(
          "absolute max-h-[calc(100%-12px)] overflow-y-auto rounded-lg border border-strong bg-elevated text-xs shadow-popover outline-none",
          className,
        )}
        {...rest}
      />
    </div>,
    document.body,
  );
}
