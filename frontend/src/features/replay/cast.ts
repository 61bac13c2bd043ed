import { twoDigits } from "@/lib/format";

export interface ScreenSize {
  cols: number;
  rows: number;
}

/** What the screen is given: output, or the size the recorded terminal took. */
export type ScreenPiece = string | ScreenSize;

/** A piece of output or a change of size, `t` seconds into the recording. */
export interface Frame {
  t: number;
  piece: ScreenPiece;
}

export interface Cast {
  /** The terminal's size when the recording began; absent when the header does not say. */
  size?: ScreenSize;
  frames: Frame[];
}

/** Beyond these a terminal would be unusable; a size outside them is taken as unknown. */
const largestSize = { cols: 1000, rows: 500 };

function sizeOf(cols: unknown, rows: unknown): ScreenSize | undefined {
  const [c, r] = [Number(cols), Number(rows)];
  const fits = (value: number, most: number) => Number.isInteger(value) && value >= 1 && value <= most;
  return fits(c, largestSize.cols) && fits(r, largestSize.rows) ? { cols: c, rows: r } : undefined;
}

function parseJson(line: string | undefined): unknown {
  try {
    return JSON.parse(line ?? "");
  } catch {
    return undefined;
  }
}

function parseFrame(line: string): Frame[] {
  const event = parseJson(line);
  if (!Array.isArray(event) || event.length < 3) return [];
  const t = Number(event[0]);
  if (!Number.isFinite(t)) return [];
  if (event[1] === "o") return [{ t, piece: String(event[2] ?? "") }];
  const size = event[1] === "r" && /^(\d+)x(\d+)$/.exec(String(event[2]));
  const piece = size && sizeOf(size[1], size[2]);
  return piece ? [{ t, piece }] : [];
}

/** The output and sizes of an asciicast v2 recording. Lines that make no sense are skipped. */
export function parseCast(text: string): Cast {
  const [headerLine, ...events] = text.split("\n").filter((line) => line.trim());
  const header = parseJson(headerLine) as { width?: unknown; height?: unknown } | undefined;
  const size = header && typeof header === "object" ? sizeOf(header.width, header.height) : undefined;
  return { size, frames: events.flatMap(parseFrame) };
}

/** "m:ss" */
export function formatPosition(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${twoDigits(whole % 60)}`;
}
