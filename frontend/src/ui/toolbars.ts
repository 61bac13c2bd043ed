import type { MouseEvent, WheelEvent } from "react";

/** For a toolbar's `onMouseDown`: its buttons then work without taking the keyboard away from the terminal. */
export function keepFocus(event: MouseEvent): void {
  if ((event.target as Element).closest("button")) event.preventDefault();
}

/** For the `onWheel` of a row without a scroll bar: a plain mouse wheel has no sideways motion of its own. */
export function scrollSideways({ currentTarget, deltaY }: WheelEvent): void {
  currentTarget.scrollBy(deltaY, 0);
}
