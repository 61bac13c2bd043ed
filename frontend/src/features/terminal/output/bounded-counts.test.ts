import { Terminal } from "@xterm/xterm";
import { expect, test } from "vitest";
import { boundSequenceCounts } from "./bounded-counts";

const huge = 2 ** 31 - 1;

async function screenAfter(text: string, bounded: boolean) {
  const term = new Terminal({ cols: 20, rows: 6, allowProposedApi: true });
  if (bounded) boundSequenceCounts(term);
  // Numbered lines, a scroll region of the middle four, and the cursor inside it.
  const lines = Array.from({ length: 6 }, (_, i) => `line ${i}\tend`).join("\r\n");
  const started = Date.now();
  await new Promise<void>((resolve) => term.write(`${lines}\x1b[2;5r\x1b[3;4H${text}!`, resolve));
  const elapsed = Date.now() - started;
  const buffer = term.buffer.active;
  const screen = Array.from({ length: term.rows }, (_, y) => buffer.getLine(y)?.translateToString(true));
  term.dispose();
  return { elapsed, screen, cursor: [buffer.cursorX, buffer.cursorY] };
}

test.each([
  ["scroll up", "S"],
  ["scroll down", "T"],
  ["insert lines", "L"],
  ["delete lines", "M"],
  ["tab forward", "I"],
  ["tab back", "Z"],
])("a count without end to %s is carried out as far as it shows, at once", async (_name, final) => {
  const bounded = await screenAfter(`\x1b[${huge}${final}`, true);
  // Beyond the screen's size more steps change nothing, so a modest excess shows what the whole count means.
  const { elapsed, ...plain } = await screenAfter(`\x1b[200${final}`, false);
  expect(bounded).toMatchObject(plain);
  expect(bounded.elapsed).toBeLessThan(1000);
});

test("a character repeated without end fills the scroll region, at once", async () => {
  const { elapsed, screen } = await screenAfter(`x\x1b[${huge}b`, true);
  expect(screen.slice(0, 4)).toEqual(["line 0  end", ...Array(3).fill("x".repeat(20))]);
  expect(elapsed).toBeLessThan(1000);
  // Ordinary counts are left as they are.
  expect((await screenAfter("ab\x1b[3b", true)).screen[2]).toBe("linabbbb!nd");
});
