import { clamp } from "@/lib/numbers";
import { clearScreen, newline, rubOut } from "./ansi";
import { clearMarker, type DemoConsole, executeCommand } from "./console";

/** One key: a whole escape sequence (so that an unknown one leaves no letters behind) or one character. */
// biome-ignore lint/suspicious/noControlCharactersInRegex: escape sequences begin with one
const keyPattern = /\x1b\[[0-?]*[ -/]*[@-~]|\x1bO[@-~]|./gsu;

/** The terminal side of one demo pane: echo, rub-out, history and the prompt. */
export class LineEditor {
  private line: string[] = [];
  private readonly history: string[] = [];
  private historyIndex = 0;

  constructor(readonly target: DemoConsole) {}

  greeting(hostLabel?: string): string {
    return this.withPrompt(this.target.banner(hostLabel));
  }

  /** Takes typed or pasted text and returns what the terminal prints in answer. */
  type(text: string): string {
    return Array.from(text.matchAll(keyPattern), ([key]) => this.press(key)).join("");
  }

  private press(key: string): string {
    switch (key) {
      case "\x1b[A":
        return this.navigateHistory(-1);
      case "\x1b[B":
        return this.navigateHistory(1);
      case "\r":
      case "\n":
        return newline + this.submit();
      case "\x7f":
      case "\b":
        return this.line.pop() ? rubOut : "";
      case "\x03":
        this.line = [];
        return this.withPrompt("^C");
      case "\f":
        this.line = [];
        return this.cleared();
      default:
        if (key < " ") return "";
        this.line.push(key);
        return key;
    }
  }

  private submit(): string {
    const command = this.line.join("").trim();
    this.line = [];
    if (command && command !== this.history.at(-1)) this.history.push(command);
    this.historyIndex = this.history.length;
    const output = executeCommand(this.target, command);
    return output === clearMarker ? this.cleared() : this.withPrompt(output);
  }

  private navigateHistory(step: -1 | 1): string {
    if (this.history.length === 0) return "";
    this.historyIndex = clamp(this.historyIndex + step, 0, this.history.length);
    const recalled = this.history[this.historyIndex] ?? "";
    const erased = rubOut.repeat(this.line.length);
    this.line = [...recalled];
    return erased + recalled;
  }

  private withPrompt(output: string): string {
    return output + newline + this.target.prompt();
  }

  private cleared(): string {
    return clearScreen + this.target.prompt();
  }
}
