import { expect, test } from "vitest";
import { openableTarget } from "./terminal-links";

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
