import type { HighlightRule } from "@/platform";
import { backtrackingRisk } from "./backtracking";

export const maxHighlightPatternLength = 180;

export interface CompiledHighlightRule {
  regex: RegExp;
  /** Turns the rule's attributes on. */
  prefix: string;
  /** Turns exactly those attributes off. */
  suffix: string;
}

/** The red, green and blue values of "#RRGGBB" or "#RGB". */
export function parseHexColor(text: string | null | undefined): number[] | null {
  const digits = /^#?([\da-f]{6}|[\da-f]{3})$/i.exec(text?.trim() ?? "")?.[1];
  if (!digits) return null;
  const full = digits.length === 3 ? digits.replace(/./g, "$&$&") : digits;
  return [0, 2, 4].map((start) => Number.parseInt(full.slice(start, start + 2), 16));
}

function escapeRegExpLiteral(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

const backtrackingRefusals = {
  nested: "检测到高复杂度嵌套量词正则，为防止卡顿已拦截",
  ambiguous: "检测到可无限回溯的正则（重复部分有多种匹配方式，或相邻量词可匹配相同字符），为防止卡顿已拦截",
  unknown: "无法判断该正则的匹配代价（如反向引用），为防止卡顿已拦截",
};

/** Why a rule with this pattern cannot be added, or null when it can. */
export function validateHighlightPattern(pattern: string, isRegex: boolean): string | null {
  if (!pattern.trim()) return "匹配表达式不能为空";
  if (pattern.length > maxHighlightPatternLength) return `表达式过长（上限 ${maxHighlightPatternLength} 字符）`;
  if (!isRegex) return null;
  try {
    new RegExp(pattern, "g");
  } catch (error) {
    return `正则表达式语法错误: ${error}`;
  }
  const risk = backtrackingRisk(pattern);
  return risk && backtrackingRefusals[risk];
}

function compileRule(rule: HighlightRule): CompiledHighlightRule | null {
  if (!rule.enabled || !rule.pattern.trim()) return null;
  if (rule.isRegex && validateHighlightPattern(rule.pattern, true)) return null;
  const color = parseHexColor(rule.color);
  const background = parseHexColor(rule.background);
  const attributes = [
    rule.bold ? { on: "1", off: "22" } : null,
    color && { on: `38;2;${color.join(";")}`, off: "39" },
    background && { on: `48;2;${background.join(";")}`, off: "49" },
  ].filter((attribute) => attribute !== null);
  if (attributes.length === 0) return null;
  return {
    regex: new RegExp(rule.isRegex ? rule.pattern : escapeRegExpLiteral(rule.pattern), "g"),
    prefix: `\x1b[${attributes.map(({ on }) => on).join(";")}m`,
    suffix: `\x1b[${attributes.map(({ off }) => off).join(";")}m`,
  };
}

/** Keyed by identity: the store replaces a rule list and never changes one in place. */
const compiledRuleCache = new WeakMap<readonly HighlightRule[], CompiledHighlightRule[]>();

/** The rules that can and would change something. The others are skipped silently. */
export function compileHighlightRules(rules: readonly HighlightRule[]): CompiledHighlightRule[] {
  let compiled = compiledRuleCache.get(rules);
  if (!compiled) {
    compiled = rules.map(compileRule).filter((rule) => rule !== null);
    compiledRuleCache.set(rules, compiled);
  }
  return compiled;
}
