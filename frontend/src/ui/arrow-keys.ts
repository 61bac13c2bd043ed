import type { KeyboardEvent } from "react";

const steps = {
  horizontal: { ArrowLeft: -1, ArrowRight: 1 },
  vertical: { ArrowUp: -1, ArrowDown: 1 },
} as Record<"horizontal" | "vertical", Record<string, number | undefined>>;

/** Moves the focus among the buttons of the event's container, wrapping round, and returns the one reached. */
export function focusByArrowKey(
  event: KeyboardEvent<HTMLElement>,
  direction: keyof typeof steps,
): HTMLElement | undefined {
  const buttons = [...event.currentTarget.querySelectorAll<HTMLElement>("button:enabled")];
  const step = steps[direction][event.key];
  const current = buttons.indexOf(document.activeElement as HTMLElement);
  let index: number;
  if (event.key === "Home") index = 0;
  else if (event.key === "End") index = -1;
  else if (step) index = current < 0 ? Math.min(step, 0) : (current + step) % buttons.length;
  else return undefined;
  event.preventDefault();
  const reached = buttons.at(index);
  reached?.focus();
  return reached;
}
