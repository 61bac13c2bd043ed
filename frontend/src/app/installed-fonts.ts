/** The generic families, which every system has. */
const generic = new Set([
  "serif",
  "sans-serif",
  "monospace",
  "cursive",
  "fantasy",
  "system-ui",
  "ui-sans-serif",
  "ui-serif",
  "ui-monospace",
  "math",
  "emoji",
]);
/** Text whose width tells most fonts apart, at the page's own size, whose look-ups the page then finds done. */
const probe = "mmmmlli10OW@";
const size = "12px";

/**
 * Drops from the page's font stacks the families that do not change what the stack draws: those that are not
 * installed, and the generic families before the last that resolve to the same font as it (`system-ui` is often
 * the default sans-serif). The stacks name the fonts of several systems, and the web view looks up each family of a
 * stack for every size, weight and missing character: on a system that has few of them, most of the start's font
 * matching went to fonts that are not there, or to a second name for the same font.
 */
export function narrowFontStacks(...properties: string[]): void {
  const root = document.documentElement;
  const context = document.createElement("canvas").getContext("2d");
  if (!context) return;
  const width = (families: string) => {
    context.font = `${size} ${families}`;
    return context.measureText(probe).width;
  };
  const style = getComputedStyle(root);
  for (const property of properties) {
    const families = style
      .getPropertyValue(property)
      .split(",")
      .map((family) => family.trim())
      .filter(Boolean);
    const fallback = families.findLast((family) => generic.has(family));
    if (!fallback) continue;
    const fallbackWidth = width(fallback);
    const kept = families.filter((family) => family === fallback || width(`${family}, ${fallback}`) !== fallbackWidth);
    if (kept.length < families.length) root.style.setProperty(property, kept.join(", "));
  }
}
