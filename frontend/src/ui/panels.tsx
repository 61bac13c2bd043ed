/** The boxes and headings that panels and dialog bodies are made of. */
import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { cx } from "./cx";
import { type Tone, toneText, toneWash } from "./tone";

interface BoxProps {
  icon?: LucideIcon;
  className?: string;
  children?: ReactNode;
}

/** The title row of a side panel or drawer; the children are its buttons. */
export function PanelHeader({ title, icon: Icon, className, children }: BoxProps & { title: ReactNode }) {
  return (
    <header
      className={cx("flex min-h-9 shrink-0 flex-wrap items-center gap-x-1.5 border-b py-1 pr-1.5 pl-3", className)}
    >
      {Icon && <Icon size={14} className="shrink-0 text-accent" />}
      <h2 className="min-w-0 grow truncate font-semibold text-xs">{title}</h2>
      <div className="flex items-center">{children}</div>
    </header>
  );
}

/** A titled box that groups related controls. */
export function Section({
  title,
  icon: Icon,
  actions,
  className,
  children,
}: BoxProps & { title: string; actions?: ReactNode }) {
  return (
    <section aria-label={title} className={cx("flex min-w-0 flex-col gap-3 rounded-lg border p-3.5", className)}>
      <header className="flex flex-wrap items-center gap-2">
        {Icon && <Icon size={14} className="shrink-0 text-accent" />}
        <h3 className="grow font-semibold text-xs">{title}</h3>
        {actions}
      </header>
      {children}
    </section>
  );
}

/** A tinted remark; in the danger tone screen readers announce it. */
export function Notice({ tone = "neutral", icon: Icon, className, children }: BoxProps & { tone?: Tone }) {
  return (
    <div
      role={tone === "danger" ? "alert" : undefined}
      className={cx(
        "flex gap-2 rounded-md border px-3 py-2 text-xs leading-relaxed",
        toneWash[tone],
        toneText[tone],
        className,
      )}
    >
      {Icon && <Icon size={14} className="mt-0.75 shrink-0" />}
      <div className="wrap-anywhere min-w-0 grow">{children}</div>
    </div>
  );
}

/** Muted small print. */
export function Note({ className, children }: Omit<BoxProps, "icon">) {
  return <p className={cx("text-2xs text-muted leading-relaxed", className)}>{children}</p>;
}

/** Selectable fixed-width text: a path, a fingerprint, a command's output. */
export function CodeBlock({ className, children }: Omit<BoxProps, "icon">) {
  return (
    <pre
      className={cx(
        "select-text overflow-auto whitespace-pre-wrap break-all rounded-md border bg-void px-2.5 py-1.5 font-mono-code text-2xs",
        className,
      )}
    >
      {children}
    </pre>
  );
}

/** Stands in for a list without entries; the children offer a way on. */
export function EmptyState({ title, icon: Icon, className, children }: BoxProps & { title: string }) {
  return (
    <div
      className={cx(
        "flex flex-col items-center justify-center gap-2 px-4 py-8 text-center text-muted text-xs",
        className,
      )}
    >
      {Icon && <Icon size={26} strokeWidth={1.5} className="opacity-70" />}
      <p>{title}</p>
      {children}
    </div>
  );
}
