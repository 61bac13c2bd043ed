import { lines } from "./ansi";

/** A command's way of asking the line editor to clear the screen. It is never printed. */
export const clearMarker = "__CLEAR__";

/** What a pane is connected to: the demo server's shell or the switch's command line. */
export interface DemoConsole {
  banner(hostLabel?: string): string;
  prompt(): string;
  /** Runs one command and returns its output, without a final line end, or `clearMarker`. */
  executeSingleCommand(command: string): string;
}

/** Runs a line of commands chained with "&&". A command that reports an error does not end the chain. */
export function executeCommand(target: DemoConsole, line: string): string {
  const outputs: string[] = [];
  for (const command of line.split(/\s*&&\s*/).filter(Boolean)) {
    const output = target.executeSingleCommand(command);
    if (output === clearMarker) return clearMarker;
    if (output) outputs.push(output);
  }
  return lines(...outputs);
}
