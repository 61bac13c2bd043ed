/** As the `ref` of a list's highlighted row: brings it into sight with the least movement. */
export function scrollIntoView(element: Element | null): void {
  element?.scrollIntoView({ block: "nearest", inline: "nearest" });
}
