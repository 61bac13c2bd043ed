import type { Terminal } from "@xterm/xterm";
import { afterEach, describe, expect, test, vi } from "vitest";
import { defaultHighlightRules } from "@/platform";
import { auditCaptureLimit } from "./audit-capture";
import { bytesOf } from "./chunk";
import { normalizeEncoding, type PaneEncoding } from "./encoding";
import { splitTrailingEscape } from "./escapes";
import { flowHighWater, flowLowWater } from "./flow-control";
import { PaneOutput } from "./pane-output";
import { detectWorkingDirectory } from "./working-directory";

const plain = { highlightRules: [] };
const highlighted = { highlightRules: defaultHighlightRules };
const bytes = (text: string) => new TextEncoder().encode(text);

function openOutput(encoding: PaneEncoding = "utf-8") {
  const written: (string | Uint8Array)[] = [];
  const completions: (() => void)[] = [];
  const pauses: boolean[] = [];
  const active = { type: "normal" };
  const write = (data: string | Uint8Array, done: () => void) => {
    written.push(data);
    completions.push(done);
  };
  const term = { write, buffer: { active }, rows: 5, options: { scrollback: 1000 } } as unknown as Terminal;
  return {
    output: new PaneOutput(term, encoding, (paused) => pauses.push(paused)),
    written,
    completions,
    pauses,
    active,
  };
}

afterEach(() => void vi.useRealTimers());

describe("pane output", () => {
  test("wherever a chunk ends, the same text reaches the terminal and the audit capture", () => {
    const text = "\x1b[1;31m红\x1b]0;ERROR\x1b\\\x1b(B\x1bP$q\x1b\\色\r\n";
    const encoded = bytes(text);
    for (let cut = 1; cut < encoded.length; cut++) {
      const { output, written } = openOutput();
      output.audit.start("utf-8");
      for (const chunk of [encoded.subarray(0, cut), encoded.subarray(cut)]) output.push(chunk, highlighted);
      expect(written.join("")).toBe(text);
      expect(output.audit.text()).toMatch(/Started: \S+ ===\n红色\n$/);
    }
  });

  test("a GBK character split across chunks shows once", () => {
    const { output, written } = openOutput(normalizeEncoding(" GB2312 "));
    for (const chunk of [[0xd6], [0xd0, 0xce], [0xc4]]) output.push(Uint8Array.from(chunk), plain);
    expect(written).toEqual(["中", "文"]);
  });

  test("raw bytes go through unread, and highlighting turned on later still knows the alternate screen", () => {
    const { output, written, active } = openOutput();
    const chunk = bytes("\x1b[?1049h");
    output.push(chunk, plain);
    active.type = "alternate";
    output.push(bytes("ERROR"), highlighted);
    expect(written).toEqual([chunk, "ERROR"]);
  });

  test.each([
    { encoding: "utf-8", options: plain, chunks: ["ok\r\n"], shown: ["ok\r\n"] },
    { encoding: "utf-8", options: highlighted, chunks: [bytes("中").subarray(0, 2), "x"], shown: ["\ufffdx"] },
    { encoding: "gbk", options: plain, chunks: ["ä"], shown: ["盲"] },
  ] as const)("a text stands for its UTF-8 bytes: $encoding, $chunks", ({ encoding, options, chunks, shown }) => {
    const { output, written } = openOutput(encoding);
    for (const chunk of chunks) output.push(chunk, options);
    expect(written.map((data) => (typeof data === "string" ? data : new TextDecoder().decode(data)))).toEqual(shown);
  });

  test("flow control counts a text by the bytes it came as", () => {
    const { output, completions, pauses } = openOutput();
    const text = "中".repeat(flowHighWater / 3 + 1);
    output.push(text, plain, text.length * 3);
    expect(pauses).toEqual([true]);
    completions[0]();
    expect(pauses).toEqual([true, false]);
  });

  test("a transfer filter keeps its bytes off the screen", () => {
    const { output, written } = openOutput();
    output.transferFilter = { filter: (chunk) => bytesOf(chunk).subarray(2), takesInput: () => false, reset() {} };
    for (const chunk of ["**", "**$ "]) output.push(bytes(chunk), highlighted);
    expect(written).toEqual(["$ "]);
  });

  test("the source pauses above the high mark, is reminded once a second, and resumes at the low mark", () => {
    vi.useFakeTimers();
    const { output, completions, pauses } = openOutput();
    for (const size of [flowHighWater - flowLowWater, flowLowWater - 2, 2]) output.push(new Uint8Array(size), plain);
    expect(pauses).toEqual([]);
    for (const size of [1, 1]) output.push(new Uint8Array(size), plain);
    expect(pauses).toEqual([true]);
    vi.advanceTimersByTime(1000);
    completions[0]();
    expect(pauses).toEqual([true, true]);
    completions[1]();
    expect(pauses).toEqual([true, true, false]);

    output.push(new Uint8Array(flowHighWater), plain);
    output.reset();
    expect(pauses.slice(3)).toEqual([true, false]);
  });

  test("after an interrupt, only plain text that would scroll away unseen is skipped", () => {
    const run = (letters: string) => [...letters].map((letter) => `${letter.repeat(98)}\r\n`.repeat(700));
    const drawn = (interrupted: boolean) => {
      const { output, written, completions } = openOutput("gbk");
      for (const chunk of [...run("abcdef"), "\x1b[31m", ...run("ghi"), "$ "]) output.push(bytes(chunk), plain);
      if (interrupted) output.catchUp();
      for (const complete of completions) complete();
      return written.map((text) => text[0]).join("");
    };
    expect([drawn(false), drawn(true)]).toEqual(["abcdef\x1bghi$", "abef\x1bghi$"]);
  });

  test("a notice waits for the output before it to be drawn, and the output after it for the notice", () => {
    const { output, written, completions } = openOutput();
    const lines = [...Array(40)].map((_, index) => `${String(index).repeat(2000)}\r\n`);
    for (const line of lines) output.push(line, plain);
    output.push("half a li", plain);
    output.notice(() => `[notice after ${written.length} writes]`);
    output.push("ne", plain);
    for (let index = 0; index < completions.length; index++) completions[index]();
    expect(written.join("")).toBe(`${lines.join("")}half a li[notice after 42 writes]ne`);
  });

  test("the audit capture drops its oldest text and marks its end", () => {
    const { output } = openOutput();
    output.audit.start("utf-8");
    for (const letter of "abc") output.push(bytes(letter.repeat(auditCaptureLimit / 2)), plain);
    output.audit.stop();
    expect(output.audit.text().replace(/(.)\1{999}(?:\1{1000})*/g, "$1")).toMatch(/^b+c+\n=== .* Audit Paused: /);
  });
});

test.each([
  ["text\x1b[3", "\x1b[3"],
  ["text\x1b", "\x1b"],
  ["\x1b[m\x1b", "\x1b"],
  ["\x1b]0;title\x1b", "\x1b]0;title\x1b"],
  ["\x1b[4:3mtext", ""],
  ["\x1b[>ctext", ""],
  ["\x1b[\r\n$ ", ""],
  [`\x1b]52;${"x".repeat(256)}`, ""],
])("the tail held back of %j", (text, tail) => {
  expect(splitTrailingEscape(text)).toEqual({ complete: text.slice(0, text.length - tail.length), tail });
});

test.each([
  ["\x1b]7;file://a/one\x07\x1b]7;file://b/var/my%20log\x1b\\", "/var/my log"],
  ["\x1b]7;file:///50%\x07", "/50%"],
  ["done\r\n\x1b[32mroot@srv\x1b[m:\x1b[34m~\x1b[m# ", "~"],
  ["ops@web-1:~/app$ \r\n\r\n", "~/app"],
  ["root@srv:/# ", undefined],
  ["root@srv:/tmp$ ls\r\nfile", undefined],
])("the working directory in %j", (text, directory) => {
  expect(detectWorkingDirectory(text)).toBe(directory);
});
