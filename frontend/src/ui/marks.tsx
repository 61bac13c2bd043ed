/** Small marks that show a state. */
import type { LucideIcon } from "lucide-react";
import type { ComponentProps, ReactNode } from "react";
import { visiblePieces } from "../lib/hidden-characters";
import { clamp } from "../lib/numbers";
import { safeColor } from "../lib/style-values";
import { cx } from "./cx";
import { type Tone, toneFill, toneText, toneWash } from "./tone";

export function Badge({
  tone = "neutral",
  icon: Icon,
  className,
  children,
  ...rest
}: ComponentProps<"span"> & { tone?: Tone; icon?: LucideIcon }) {
  return (
    <span
      className={cx(
        "inline-flex h-4.5 shrink-0 items-center gap-1 whitespace-nowrap rounded border px-1.5 font-medium text-[10px] tabular-nums",
        toneWash[tone],
        toneText[tone],
        className,
      )}
      {...rest}
    >
      {Icon && <Icon size={10} />}
      {children}
    </span>
  );
}

/** `color`, a colour of the `#rgb` forms, wins over `tone`; any other value is drawn in the accent's blue. */
export function Dot({ tone = "accent", color, className }: { tone?: Tone; color?: string; className?: string }) {
  return (
    <span
      style={{ backgroundColor: safeColor(color) }}
      className={cx("inline-block size-2 shrink-0 rounded-full", toneFill[tone], className)}
    />
  );
}

export function Kbd({ children }: { children: ReactNode }) {
  return (
    <kbd className="whitespace-nowrap rounded border border-strong bg-elevated px-1.5 py-px font-mono-code text-[10px] text-secondary">
      {children}
    </kbd>
  );
}

export function ProgressBar({
  label,
  percent,
  tone = "accent",
  className,
}: {
  label: string;
  percent: number;
  tone?: Tone;
  className?: string;
}) {
  const shown = clamp(percent || 0, 0, 100);
  return (
    <div
      role="progressbar"
      aria-label={label}
      aria-valuenow={Math.round(shown)}
      className={cx("h-1.5 overflow-hidden rounded-full bg-hover", className)}
    >
      {/* No transition: bars that refresh all the time would otherwise keep a software-rendered window drawing. */}
      <div style={{ width: `${shown}%` }} className={cx("h-full rounded-full", toneFill[tone])} />
    </div>
  );
}

/** A text with each character that shows as nothing, or moves the text around it, written out as its code. */
export function VisibleText({ text }: { text: string }) {
  return visiblePieces(text).map((piece, index) =>
    piece.hidden ? (
      // biome-ignore lint/suspicious/noArrayIndexKey: the pieces never move
      <mark key={index} className="rounded-sm bg-warning/20 px-0.5 text-warning">
        {piece.text}
      </mark>
    ) : (
      piece.text
    ),
  );
}
