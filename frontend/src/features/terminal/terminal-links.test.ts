import { type ILink, Terminal } from "@xterm/xterm";
import { expect, test } from "vitest";
import { mailLinkProvider, openableTarget } from "./terminal-links";

test.each([
  ["https://example.com/a?b=c#d", "https://example.com/a?b=c#d"],
  [" HTTP://example.com ", "HTTP://example.com"],
  ["mailto:ops@example.com", "mailto:ops@example.com"],
  ["javascript:alert(1)", null],
  ["file:///etc/passwd", null],
  ["tel:123", null],
  ["data:text/html,hi", null],
  ["https://exa mple.com", null],
  ["https://example.com/\u202egnp.exe", null],
  ["https://example.com/\u0000", null],
  ["example.com", null],
  ["", null],
])("the terminal opens %j at %j", (address, target) => {
  expect(openableTarget(address)).toBe(target);
});

test("a plain mailto: address is a link over exactly its cells, wide characters before it too", async () => {
  const term = new Terminal({ cols: 60, allowProposedApi: true });
  await new Promise<void>((resolve) => term.write("写信 mailto:ops@example.com. or https://x.example", resolve));
  const links = await new Promise<ILink[] | undefined>((resolve) =>
    mailLinkProvider(() => term).provideLinks(1, resolve),
  );
  expect(links?.map(({ text, range }) => [text, range.start.x, range.end.x])).toEqual([
    ["mailto:ops@example.com", 6, 27],
  ]);
});
