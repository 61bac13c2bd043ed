import { describe, expect, test } from "vitest";
import { defaultHighlightRules, type HighlightRule } from "@/platform";
import { backtrackingRisk } from "./backtracking";
import { highlightOutput, validateHighlightPattern } from "./highlight";

const rule = (pattern: string, fields: Partial<HighlightRule> = {}): HighlightRule => ({
  ...{ id: pattern, name: "", color: "", background: null, bold: true, enabled: true, isRegex: true },
  pattern,
  ...fields,
});

/** The output with bold runs shown as «…». */
const marked = (text: string, rules: HighlightRule[], altScreen = false) =>
  highlightOutput(text, rules, altScreen).replaceAll("\x1b[1m", "«").replaceAll("\x1b[22m", "»");

describe("highlighting", () => {
  test("a match is wrapped in exactly the rule's attributes", () => {
    expect(highlightOutput("an ERROR, ok", defaultHighlightRules, false)).toBe(
      "an \x1b[1;38;2;244;63;94mERROR\x1b[22;39m, ok",
    );
    expect(highlightOutput("x", [rule("x", { bold: false, background: "abc" })], false)).toBe(
      "\x1b[48;2;170;187;204mx\x1b[49m",
    );
  });

  test.each([
    [
      "a literal is no pattern",
      "a.b axb (",
      [rule("a.b", { isRegex: false }), rule("(", { isRegex: false })],
      "«a.b» axb «(»",
    ],
    ["the longer match wins", "abcd", [rule("ab"), rule("abc"), rule("cd")], "«abc»d"],
    ["the earlier rule wins", "ab", [rule("ab"), rule("ab", { color: "#fff" })], "«ab»"],
    ["empty matches do not loop", "axb", [rule("x*")], "a«x»b"],
    [
      "useless rules are skipped",
      "a",
      [rule("("), rule("(a+)+"), rule("a", { bold: false }), rule("a", { enabled: false })],
      "a",
    ],
    ["a title is left alone", "\x1b]0;ERR\x07\x1b[31mERR", [rule("ERR")], "\x1b]0;ERR\x07\x1b[31m«ERR»"],
    ["no sequence is cut", "\x1b[4:3m\x1b[>c\x1b(B\x1b7 3", [rule("[3cB7]")], "\x1b[4:3m\x1b[>c\x1b(B\x1b7 «3»"],
    [
      "the alternate screen is left alone",
      "a\x1b[?1;1049ha\x1b[?47la\x1b[?25ha",
      [rule("a")],
      "«a»\x1b[?1;1049ha\x1b[?47l«a»\x1b[?25h«a»",
    ],
  ])("%s", (_, text, rules, expected) => {
    expect(marked(text, rules)).toBe(expected);
  });

  test("work is bounded by match count, segment length and chunk length", () => {
    const rules = [rule("a")];
    expect(marked("a".repeat(100), rules)).toBe("«a»".repeat(64) + "a".repeat(36));
    expect(marked("a".repeat(8193), rules)).not.toContain("«");
    expect(marked("a\x1b[m".repeat(8193), rules)).not.toContain("«");
  });

  test.each([
    ["   ", true, "匹配表达式不能为空"],
    ["x".repeat(181), false, "表达式过长（上限 180 字符）"],
    ["(\\w*){2,}", true, "检测到高复杂度嵌套量词正则，为防止卡顿已拦截"],
    ["(", true, expect.stringContaining("正则表达式语法错误: ")],
    ["(\\d|\\d)+$", true, expect.stringContaining("可无限回溯")],
    ["(", false, null],
  ])("validating pattern %#", (pattern, isRegex, message) => {
    expect(validateHighlightPattern(pattern, isRegex)).toEqual(message);
  });
});

describe("patterns that can backtrack without bound", () => {
  test.each([
    // A repeated part that matches one text in more than one way.
    ["(\\d|\\d)+$", "ambiguous"],
    ["(.|.)+$", "ambiguous"],
    ["(a|ab)+c", "ambiguous"],
    ["(?<x>[a-z]|x)+!", "ambiguous"],
    ["(a|a){30}$", "ambiguous"],
    ["(?:a?)+b", "nested"],
    ["(\\w\\w?)+$", "nested"],
    ["((a)+)+$", "nested"],
    ["(a+)+", "nested"],
    ["(x+x+)+y", "ambiguous"],
    ["(?:[0-9]*){2,}", "nested"],
    ["(?=(a|a)+$)", "ambiguous"],
    // Unbounded neighbours that take the same characters, with something after them that can fail.
    ["\\d+\\d+$", "ambiguous"],
    ["\\w+\\s*\\w+$", "ambiguous"],
    [".*a.*b", "ambiguous"],
    ["\\S+@\\S+\\.x", "ambiguous"],
    ["[\\s\\S]*\\s*$", "ambiguous"],
    ["a{0,99}a{0,99}$", "ambiguous"],
    ["(\\d+)(y|\\d+)x", "ambiguous"],
    ["a*?a{2,5}.?(a|a){2,5}$", "ambiguous"],
    ["(a|a){2,5}(a|b)+$", "ambiguous"],
    ["\\w+(?:a+$)", "ambiguous"],
    // What the judgement cannot follow.
    ["(a+)\\1", "unknown"],
    ["(?<n>a)\\k<n>", "unknown"],
  ])("%s is refused as %s", (pattern, risk) => {
    expect(backtrackingRisk(pattern)).toBe(risk);
  });

  test("ordinary patterns pass", () => {
    const ordinary = [
      ...defaultHighlightRules.map(({ pattern }) => pattern),
      "ERROR",
      "\\d+ms",
      "\\w+=\\w+",
      "\\d+\\.\\d+\\.\\d+",
      ".*ERROR.*",
      "^\\s*#.*$",
      "(a|b)+c",
      "[A-Z]{2,5}-\\d+",
      "https?://\\S+",
      "\\b[0-9a-f]{7,40}\\b",
      "(\\d+)\\s+(\\w+)$",
      "(\\d+)x(\\d+)x\\b",
      "(\\d+(?:\\.\\d+)?)ms",
      "\\[(INFO|DEBUG)\\]",
      "[^\\]]+\\]",
      "\\x1b|\\u00e9|\\cA|[\\d-z]",
    ];
    expect(ordinary.filter((pattern) => backtrackingRisk(pattern) !== null)).toEqual([]);
  });
});
