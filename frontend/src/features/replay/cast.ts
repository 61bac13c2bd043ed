import { twoDigits } from "@/lib/format";

/** A piece of output, `t` seconds into the recording. */
export interface Frame {
  t: number;
  data: string;
}

function parseFrame(line: string): Frame[] {
  try {
    const event: unknown = JSON.parse(line);
    if (!Array.isArray(event) || event.length < 3 || event[1] !== "o") return [];
    const t = Number(event[0]);
    return Number.isFinite(t) ? [{ t, data: String(event[2] ?? "") }] : [];
  } catch {
    return [];
  }
}

/** The output of an asciicast v2 recording. Lines that make no sense are skipped. */
export function parseCast(text: string): Frame[] {
  const [, ...events] = text.split("\n").filter((line) => line.trim());
  return events.flatMap(parseFrame);
}

/** "m:ss" */
export function formatPosition(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${twoDigits(whole % 60)}`;
}
