import { afterEach, describe, expect, it, vi } from "vitest";
import { narrowFontStacks } from "./installed-fonts";

const root = document.documentElement;

function declare(css: string) {
  const style = document.createElement("style");
  style.textContent = css;
  document.head.append(style);
  return style;
}

describe("narrowing the font stacks", () => {
  let sheet: HTMLStyleElement | undefined;
  afterEach(() => {
    sheet?.remove();
    root.removeAttribute("style");
  });

  it("keeps the families that the host draws, and each stack's fallback alone until it has answered", async () => {
    sheet =
      declare(`:root { --font-sans: "Inter", 'Noto Sans CJK SC', sans-serif; --font-mono: "Fira Code", monospace; }
      .other { --font-sans: serif; }`);
    let answer: (drawn: boolean[]) => void = () => {};
    const drawn = vi.fn((_families: string[]) => new Promise<boolean[]>((resolve) => (answer = resolve)));
    const narrowed = narrowFontStacks(["--font-sans", "--font-mono"], drawn);

    expect(drawn).toHaveBeenCalledWith(["Inter", "Noto Sans CJK SC", "Fira Code"]);
    expect(root.style.getPropertyValue("--font-sans")).toBe("sans-serif");
    expect(root.style.getPropertyValue("--font-mono")).toBe("monospace");
    answer([false, true, false]);
    await narrowed;
    expect(root.style.getPropertyValue("--font-sans")).toBe('"Noto Sans CJK SC", sans-serif');
    expect(root.style.getPropertyValue("--font-mono")).toBe("monospace");
  });

  it.each([
    ["cannot tell", async () => null],
    ["fails", async () => Promise.reject(new Error("shell:drawn_font_families is not allowed"))],
    ["answers for fewer families", async () => [false]],
  ])("keeps whole stacks where the host %s and the page cannot measure", async (_, drawn) => {
    // The test's document has no canvas to measure text with.
    sheet = declare(`:root { --font-sans: "Inter", "Fira Sans", system-ui, sans-serif; }`);
    await narrowFontStacks(["--font-sans", "--font-none"], drawn);
    expect(root.style.getPropertyValue("--font-sans")).toBe('"Inter", "Fira Sans", system-ui, sans-serif');
    expect(root.style.getPropertyValue("--font-none")).toBe("");
  });
});
