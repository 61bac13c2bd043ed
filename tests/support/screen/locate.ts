/**
 * What a user would look for. A text is an element's whole text, its label, title or placeholder, or failing those a
 * piece of one. What lies on top wins, so a dialog's button is preferred to one behind it.
 */
export type Target = string | { css: string; text?: string };

export interface Spot {
  x: number;
  y: number;
  /** Nothing covers it and it is not disabled. */
  usable: boolean;
}

/** Runs in the page, so it refers to nothing outside itself. With `field`, a caption stands for its input. */
export function locate(target: Target, field: boolean): Spot | null {
  const FIELDS = "input, textarea, select";
  const { css, text } = typeof target === "string" ? { css: "body *", text: target } : target;

  const namesOf = (element: Element) => {
    const attributes = ["aria-label", "title", "placeholder"].map((name) => element.getAttribute(name));
    return [...attributes, element.textContent].map((name) => name?.replace(/\s+/g, " ").trim() ?? "");
  };
  const isShown = (element: Element) =>
    element.getClientRects().length > 0 && getComputedStyle(element).visibility === "visible";
  const innermost = (elements: Element[]) =>
    elements.filter((outer) => !elements.some((inner) => inner !== outer && outer.contains(inner)));
  const fieldOf = (element: Element) => element.closest(FIELDS) ?? element.closest("label")?.control;
  const spotOf = (element: Element): Spot => {
    element.scrollIntoView({ block: "nearest", inline: "nearest" });
    const box = element.getBoundingClientRect();
    const [x, y] = [Math.floor(box.x + box.width / 2), Math.floor(box.y + box.height / 2)];
    const top = document.elementFromPoint(x, y);
    const reachable = element.contains(top) || (top !== null && top === element.closest("button, label, a"));
    return { x, y, usable: reachable && !element.closest(":disabled") };
  };

  const shown = [...document.querySelectorAll(css)].filter(isShown);
  const named = (accept: (name: string) => boolean) => innermost(shown.filter((each) => namesOf(each).some(accept)));
  const isControl = (element: Element) => Number(element.closest("button, a, label, [role=menuitem]") !== null);
  const controlsFirst = (elements: Element[]) => elements.sort((a, b) => isControl(b) - isControl(a));
  const found =
    text === undefined
      ? shown
      : [named((name) => name === text), named((name) => name.includes(text))].flatMap(controlsFirst);

  let first: Spot | null = null;
  for (const element of field ? found.flatMap((each) => fieldOf(each) ?? []) : found) {
    const spot = spotOf(element);
    if (spot.usable) return spot;
    first ??= spot;
  }
  return first;
}
