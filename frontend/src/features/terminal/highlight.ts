import type { HighlightRule } from "@/platform";
import { type CompiledHighlightRule, compileHighlightRules } from "./highlight-rules";
import { escapeSequencePattern, trackAltScreen } from "./output/escapes";

export { validateHighlightPattern } from "./highlight-rules";

// Highlighting shares its thread with the whole window, so a flood passes through uncoloured.
export const maxHighlightChunkLength = 32_768;
export const maxHighlightSegmentLength = 8192;
export const maxMatchesPerRule = 64;

interface HighlightMatch {
  start: number;
  end: number;
  rule: CompiledHighlightRule;
}

/**
 * A rule whose search of one segment took longer than this is used no more. Patterns that could backtrack without
 * bound are refused before; this bounds what slips past that judgement, such as a search of every place in a long
 * line.
 */
export const slowRuleMs = 40;
const slowRules = new WeakSet<CompiledHighlightRule>();

function findMatches(segment: string, rule: CompiledHighlightRule): HighlightMatch[] {
  if (slowRules.has(rule)) return [];
  const { regex } = rule;
  const matches: HighlightMatch[] = [];
  const startedAt = performance.now();
  regex.lastIndex = 0;
  while (matches.length < maxMatchesPerRule) {
    const match = regex.exec(segment);
    if (!match) break;
    if (match[0]) matches.push({ start: match.index, end: regex.lastIndex, rule });
    else regex.lastIndex += 1;
  }
  if (performance.now() - startedAt > slowRuleMs) slowRules.add(rule);
  return matches;
}

/** Where matches overlap, the earliest wins, then the longest, then that of the earlier rule. */
function applyHighlights(segment: string, rules: CompiledHighlightRule[]): string {
  if (!segment || segment.length > maxHighlightSegmentLength) return segment;
  const matches = rules.flatMap((rule) => findMatches(segment, rule));
  matches.sort((a, b) => a.start - b.start || b.end - a.end);
  let output = "";
  let cursor = 0;
  for (const { start, end, rule } of matches) {
    if (start < cursor) continue;
    output += segment.slice(cursor, start) + rule.prefix + segment.slice(start, end) + rule.suffix;
    cursor = end;
  }
  return output + segment.slice(cursor);
}

/** Colours the matches in `text`, leaving its escape sequences and everything on the alternate screen alone. */
export function highlightOutput(text: string, rules: readonly HighlightRule[], startsOnAltScreen: boolean): string {
  const compiled = compileHighlightRules(rules);
  if (compiled.length === 0 || text.length > maxHighlightChunkLength) return text;
  let altScreen = startsOnAltScreen;
  const plain = (segment: string) => (altScreen ? segment : applyHighlights(segment, compiled));
  let output = "";
  let cursor = 0;
  for (const { 0: sequence, index } of text.matchAll(escapeSequencePattern)) {
    output += plain(text.slice(cursor, index)) + sequence;
    altScreen = trackAltScreen(sequence, altScreen);
    cursor = index + sequence.length;
  }
  return output + plain(text.slice(cursor));
}
