// biome-ignore-all lint/suspicious/noControlCharactersInRegex: OSC 7 reports are delimited by control characters
import { escapeSequencePattern } from "./escapes";

const directoryReport = /\x1b\]7;file:\/\/[^/\x07\x1b]*(\/[^\x07\x1b]*)(?:\x07|\x1b\\)/g;
const shellPrompt = /[\w.-]@[\w.-]+:(~?\/[^\s$#:`"'<>|;]+|~)[$#]\s*$/;

function reportedDirectory(text: string): string | undefined {
  if (!text.includes("\x1b]7;")) return undefined;
  const path = [...text.matchAll(directoryReport)].at(-1)?.[1];
  try {
    return path && decodeURIComponent(path);
  } catch {
    return path;
  }
}

function promptDirectory(text: string): string | undefined {
  const recent = text.slice(-2048);
  if (!recent.includes("$") && !recent.includes("#")) return undefined;
  const plain = recent.replace(escapeSequencePattern, "").slice(-512).trimEnd();
  return shellPrompt.exec(plain.slice(plain.lastIndexOf("\n") + 1))?.[1];
}

/** The shell's directory, from the last OSC 7 report or else from a closing `user@host:path$` prompt. */
export function detectWorkingDirectory(text: string): string | undefined {
  return reportedDirectory(text) ?? promptDirectory(text);
}
