import { crc32 } from "node:zlib";
import { toast } from "sonner";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { backend } from "@/platform";
import { silenceLimitMs, zmodemReceiveLimit } from "./download";
import { TransferDetector } from "./transfer-detector";

const word = (value: number) => Buffer.from(Uint32Array.of(value).buffer).toString("latin1");
const sum = (text: string) => word(crc32(Buffer.from(text, "latin1")));
const escaped = (text: string) =>
  [...text].map((c) => (c.charCodeAt(0) & 0x60 ? c : `\x18${String.fromCharCode(c.charCodeAt(0) ^ 0x40)}`)).join("");
const header = (type: string, position = 0) => `*\x18C${escaped(type + word(position) + sum(type + word(position)))}`;
const subpacket = (data: string, end: string) => `${escaped(data)}\x18${end}${escaped(sum(data + end))}`;

const zrqinit = "rz\r**\x18B00000000000000\r\x8a\x11";
const zfile = header("\x04") + subpacket("a.txt\0", "k");
const zdata = (position: number) => header("\x0a", position);
const zeof = (position: number) => header("\x0b", position);
const zfin = "**\x18B0800000000022d\r\x8a";

function openPane() {
  const pane = { shown: "", calls: [] as string[], asText: false, feed };
  const note = async (call: string) => void pane.calls.push(call);
  vi.spyOn(backend, "zmodemSendZrinit").mockImplementation(() => note("zrinit"));
  vi.spyOn(backend, "zmodemSendZrpos").mockImplementation((_, offset) => note(`zrpos ${offset}`));
  vi.spyOn(backend, "zmodemAbort").mockImplementation(() => note("abort"));
  vi.spyOn(backend, "zmodemFinishReceive").mockImplementation(() => note("finish").then(() => []));
  function show(text: string) {
    pane.shown += text;
  }
  const detector = new TransferDetector("pane", show);
  /** The desktop sends a chunk that is UTF-8 as text, which for these chunks means ASCII. */
  function feed(...chunks: string[]) {
    for (const chunk of chunks) {
      const shown = detector.filter(pane.asText && /^[\0-\x7f]*$/.test(chunk) ? chunk : Buffer.from(chunk, "latin1"));
      show(typeof shown === "string" ? shown : Buffer.from(shown).toString("latin1"));
    }
  }
  return pane;
}

beforeEach(() => void vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

test("a download goes the same wherever its chunks are cut, and data that looks like a header is data", () => {
  const session = `${zrqinit}${zfile}${zdata(0)}${subpacket("*\x0208", "h")}${zeof(4)}${zfin}OO`;
  const output = `before\n${session}after`;
  for (const [chunks, asText] of [
    [[output], false],
    [[...output], false],
    [[...output], true],
  ] as const) {
    const pane = openPane();
    pane.asText = asText;
    pane.feed(...chunks);
    expect(pane.calls).toEqual(["zrinit", "zrpos 0", "zrinit", "finish"]);
    expect(pane.shown).toMatch(chunks.length === 1 ? /^before\nafter$/ : /^before\n.{0,8}after$/s);
  }
});

test("damaged data is asked for again, once", () => {
  const pane = openPane();
  pane.feed(zrqinit, zfile, zdata(0), subpacket("good", "i"), subpacket("lost", "i").replace("o", "a"));
  pane.feed(subpacket("more", "h"), zeof(12), zdata(4), subpacket("lostmore", "h"), zeof(12));
  expect(pane.calls).toEqual(["zrinit", "zrpos 0", "zrpos 4", "zrinit"]);
});

test("a sender that goes silent is given up, and the prompt behind it is shown", () => {
  const error = vi.spyOn(toast, "error");
  const pane = openPane();
  pane.feed(zrqinit, zfile, `${zdata(0)}\0\0Killed\r\nhost$ `);
  vi.advanceTimersByTime(2 * silenceLimitMs);
  pane.feed("ls");
  expect(error).toHaveBeenCalledOnce();
  expect(pane.calls.at(-1)).toBe("abort");
  expect(pane.shown).toBe("Killed\r\nhost$ ls");
});

test("a capture that reaches its limit is aborted, and what is still on its way stays off the screen", () => {
  const error = vi.spyOn(toast, "error");
  const pane = openPane();
  pane.feed(zrqinit, zfile, "\x11".repeat(zmodemReceiveLimit), "late\0", `${"\x18".repeat(10)}\b\bhost$ `);
  vi.runAllTimers();
  expect(error).toHaveBeenCalledExactlyOnceWith(expect.stringContaining("64 MiB"));
  expect(pane.calls).toEqual(["zrinit", "zrpos 0", "abort", "abort"]);
  expect(pane.shown).toBe("host$ ");
}, 60_000);

test("trzsz gets a hint, at most once in a while, and its output is shown", () => {
  const info = vi.spyOn(toast, "info");
  const pane = openPane();
  pane.feed("::TRZSZ:TRANS", "FER:S:", "::TRZSZ:TRANSFER:R:");
  expect(info).toHaveBeenCalledOnce();
  expect(pane.shown).toBe("::TRZSZ:TRANSFER:S:::TRZSZ:TRANSFER:R:");
});
