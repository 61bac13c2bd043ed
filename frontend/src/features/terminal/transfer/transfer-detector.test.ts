import { crc32 } from "node:zlib";
import { toast } from "sonner";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { backend } from "@/platform";
import { firstReplyMs, silenceLimitMs, zmodemReceiveLimit } from "./download";
import { settleMs } from "./exchange";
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
  const pane = { shown: "", said: [] as string[], calls: [] as string[], asText: false, feed, type };
  const note = async (call: string) => void pane.calls.push(call);
  vi.spyOn(backend, "zmodemSendZrinit").mockImplementation(() => note("zrinit"));
  vi.spyOn(backend, "zmodemSendZrpos").mockImplementation((_, offset) => note(`zrpos ${offset}`));
  vi.spyOn(backend, "zmodemAbort").mockImplementation(() => note("abort"));
  vi.spyOn(backend, "zmodemFinishReceive").mockImplementation(() => note("finish").then(() => []));
  function show(text: string) {
    pane.shown += text;
  }
  const detector = new TransferDetector("pane", show, (line) => pane.said.push(line));
  /**
   * The desktop sends a chunk that is UTF-8 as text, which for these chunks means ASCII. A real peer's chunks come
   * apart in time, and waits for an answer to its first header.
   */
  function feed(...chunks: string[]) {
    for (const chunk of chunks) {
      const shown = detector.filter(pane.asText && /^[\0-\x7f]*$/.test(chunk) ? chunk : Buffer.from(chunk, "latin1"));
      show(typeof shown === "string" ? shown : Buffer.from(shown).toString("latin1"));
      vi.advanceTimersByTime(settleMs);
    }
  }
  /** Gives what reaches the remote side. */
  function type(...keys: string[]) {
    return keys.filter((key) => !detector.takesInput(key)).join("");
  }
  return pane;
}

beforeEach(() => void vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

test("a download goes the same wherever its chunks are cut, and data that looks like a header is data", () => {
  // The sender waits for an answer to its first header, so the rest comes after it in time.
  const [opening, rest] = [
    `before\n${zrqinit}`,
    `${zfile}${zdata(0)}${subpacket("*\x0208", "h")}${zeof(4)}${zfin}OOafter`,
  ];
  for (const [chunks, asText] of [
    [[opening, rest], false],
    [[...opening, ...rest], false],
    [[...opening, ...rest], true],
  ] as const) {
    const pane = openPane();
    pane.asText = asText;
    pane.feed(...chunks);
    expect(pane.calls).toEqual(["zrinit", "zrpos 0", "zrinit", "finish"]);
    expect(pane.shown).toMatch(chunks.length === 2 ? /^before\nafter$/ : /^before\n.{0,8}after$/s);
  }
});

test("a header that is only text is shown as it came and answers nothing, and the keys are never dropped unsaid", () => {
  // Listed with the prompt behind it, or alone and then nothing: either way no sender is there.
  const listed = openPane();
  listed.feed(`cat file\r\n${zrqinit}test$ `);
  expect(listed.shown).toBe(`cat file\r\n${zrqinit}test$ `);
  expect([listed.calls, listed.type("ls")]).toEqual([[], "ls"]);

  const late = openPane();
  late.feed(zrqinit, "\r\ntest$ ");
  expect([late.calls, late.shown, late.type("ls")]).toEqual([["zrinit"], "\r\ntest$ ", "ls"]);

  const alone = openPane();
  alone.feed(zrqinit);
  expect([alone.type("a", "b"), alone.said]).toEqual(["", [expect.stringContaining("Ctrl+C"), expect.any(String)]]);
  vi.advanceTimersByTime(firstReplyMs);
  expect([alone.calls, alone.type("c")]).toEqual([["zrinit"], "c"]);
  expect(alone.said.at(-1)).toContain("没有回应");

  // Followed by what a header could end in, but more of it than any peer sends before it is answered.
  const numbers = openPane();
  const counted = Array.from({ length: 40 }, (_, index) => `${index}\n`).join("");
  numbers.feed(`${zrqinit}${counted}`);
  expect([numbers.calls, numbers.shown]).toEqual([[], `${zrqinit}${counted}`]);

  // Alone under a program that does not read its input: the terminal echoes the answer, as text or as it was sent,
  // and the output after it is the program's own.
  for (const echo of ["**^XB0100000023be50\r\n", "**\x18B0100000023be50\r\n"]) {
    const echoed = openPane();
    echoed.feed(zrqinit, echo, "tick-1\r\n");
    expect([echoed.shown, echoed.type("ls"), echoed.said.at(-1)]).toEqual([
      expect.stringMatching(/tick-1\r\n$/),
      "ls",
      expect.stringContaining("这不是 ZMODEM 传输"),
    ]);
  }
});

test("Ctrl+C ends a transfer at once, and the next key reaches the shell and brings its output back", () => {
  const info = vi.spyOn(toast, "info");
  const pane = openPane();
  pane.feed(zrqinit, zfile, zdata(0), subpacket("part", "g"));
  expect(pane.type("\x03")).toBe("");
  expect(info).toHaveBeenLastCalledWith("已取消 ZMODEM 接收");
  pane.feed(subpacket("late", "g"), "\x18\x18\x18\x18\x18\r\nhost$ ");
  expect(pane.type("l", "s")).toBe("ls");
  expect(pane.shown).toBe("\r\nhost$ ");
  expect(pane.calls).toEqual(["zrinit", "zrpos 0", "abort", "abort"]);
});

test("a sender held up past its cancellation sends its next frame late, and that stays off the screen too", () => {
  const pane = openPane();
  pane.feed(zrqinit);
  expect(pane.type("\x03")).toBe("");
  // Its file opens only seconds later; then it sends what it had begun and reads the cancellation.
  vi.advanceTimersByTime(10_000);
  pane.feed(`${zfile}\x11`, "sz-ended\r\nhost$ ");
  vi.runOnlyPendingTimers();
  expect(pane.shown).toBe("sz-ended\r\nhost$ ");
  // Then a transfer of its own starts as ever, and other output that follows a session is shown as it came.
  vi.advanceTimersByTime(10_000);
  pane.feed("sz b\r\n", zrqinit);
  expect(pane.calls.at(-1)).toBe("zrinit");
  const other = openPane();
  other.feed(zrqinit);
  other.type("\x03");
  vi.advanceTimersByTime(10_000);
  other.feed("* one\r\n");
  expect(other.shown).toBe("* one\r\n");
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
