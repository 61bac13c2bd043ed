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
/** Text whose width tells most fonts apart. */
const probe = "mmmmlli10OW@";
const size = "12px";

/** For each family, whether the host's web view draws with it; null where the host cannot tell. */
export type DrawnFamilies = (families: string[]) => Promise<boolean[] | null>;

/** A family as the host's font matching names it: without the quotes of CSS. */
function unquoted(family: string): string {
  return /^(["']).*\1$/.test(family) ? family.slice(1, -1) : family;
}

/** Tells by width whether a family draws otherwise than the fallback. */
function widthProbe(): ((family: string, fallback: string) => boolean) | null {
  const context = document.createElement("canvas").getContext("2d");
  if (!context) return null;
  const width = (families: string) => {
    context.font = `${size} ${families}`;
    return context.measureText(probe).width;
  };
  return (family, fallback) => width(`${family}, ${fallback}`) !== width(fallback);
}

/** The rules of the page's style sheets, those inside layers and other groups too. */
function* styleRules(rules: CSSRuleList): Generator<CSSStyleRule> {
  for (const rule of rules) {
    if (rule instanceof CSSStyleRule) yield rule;
    else if ("cssRules" in rule) yield* styleRules((rule as CSSGroupingRule).cssRules);
  }
}

/**
 * The stack as the root's rules declare it. Read from the style sheets, not from the root's computed style: the web
 * view resolves the root's font with its style, which would look up every family of the stack at once.
 */
function declaredStack(property: string): string {
  for (const sheet of document.styleSheets) {
    let rules: CSSRuleList;
    try {
      rules = sheet.cssRules;
    } catch {
      continue;
    }
    for (const rule of styleRules(rules)) {
      const value = rule.selectorText.includes(":root") ? rule.style.getPropertyValue(property) : "";
      if (value) return value;
    }
  }
  return getComputedStyle(document.documentElement).getPropertyValue(property);
}

/**
 * Drops from the page's font stacks the families that do not change what the stack draws: those that are not
 * installed, and the generic families before the last that resolve to the same font as it (`system-ui` is often
 * the default sans-serif). The stacks name the fonts of several systems, and the web view looks up each family of a
 * stack for every size, weight and missing character, at a millisecond or more each: on a system that has few of
 * them, most of the start's font matching went to fonts that are not there, or to a second name for the same font.
 * The host says which named families are there, at the cost of one request; only where it cannot tell, and for the
 * generic families, which the web view resolves itself, does the page measure text to find out.
 */
export async function narrowFontStacks(properties: string[], drawn: DrawnFamilies): Promise<void> {
  const root = document.documentElement;
  const stacks = properties.flatMap((property) => {
    const families = declaredStack(property)
      .split(",")
      .map((family) => family.trim())
      .filter(Boolean);
    const fallback = families.findLast((family) => generic.has(family));
    return fallback ? [{ property, families, fallback }] : [];
  });
  // Until the host has answered, a stack is its fallback alone: a frame drawn meanwhile then looks up nothing else.
  for (const { property, fallback } of stacks) root.style.setProperty(property, fallback);

  const named = [...new Set(stacks.flatMap(({ families }) => families.filter((family) => !generic.has(family))))];
  const answer = named.length > 0 ? await drawn(named.map(unquoted)).catch(() => null) : null;
  const told = answer?.length === named.length ? new Map(named.map((family, index) => [family, answer[index]])) : null;
  let differs: ReturnType<typeof widthProbe> | undefined;
  const drawsOtherwise = (family: string, fallback: string) => {
    const known = told?.get(family);
    if (known !== undefined) return known;
    differs ??= widthProbe();
    return differs ? differs(family, fallback) : true;
  };
  for (const { property, families, fallback } of stacks) {
    const kept = families.filter((family) => family === fallback || drawsOtherwise(family, fallback));
    root.style.setProperty(property, kept.join(", "));
  }
}
