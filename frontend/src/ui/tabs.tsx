import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { focusByArrowKey } from "./arrow-keys";
import { cx } from "./cx";
import type { Option } from "./field";

export interface Choice<Value> extends Option<Value> {
  icon?: LucideIcon;
  /** Follows the label: a count, a dot. */
  mark?: ReactNode;
}

interface ChoiceProps<Value> {
  /** Names the set for screen readers. */
  label: string;
  value: Value;
  options: readonly Choice<Value>[];
  onChange: (value: Value) => void;
  className?: string;
}

function ChoiceContent({ icon: Icon, label, mark }: Choice<unknown>) {
  return (
    <>
      {Icon && <Icon size={13} className="shrink-0" />}
      {label}
      {mark}
    </>
  );
}

/** Switches between the pages of a dialog or panel. The arrow keys move through them. */
export function Tabs<Value extends string>({ label, value, options, onChange, className }: ChoiceProps<Value>) {
  return (
    <div
      role="tablist"
      aria-label={label}
      onKeyDown={(event) => focusByArrowKey(event, "horizontal")?.click()}
      className={cx("no-scrollbar flex shrink-0 gap-1 overflow-x-auto border-b px-3", className)}
    >
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          role="tab"
          aria-selected={option.value === value}
          tabIndex={option.value === value ? 0 : -1}
          disabled={option.disabled}
          onClick={() => onChange(option.value)}
          className="flex h-9 items-center gap-1.5 whitespace-nowrap border-transparent border-b-2 px-2.5 font-medium text-secondary text-xs transition-colors hover:text-primary focus-visible:-outline-offset-2 disabled:opacity-45 aria-selected:border-accent aria-selected:text-accent"
        >
          <ChoiceContent {...option} />
        </button>
      ))}
    </div>
  );
}

/** One of a few values, all in sight. */
export function Segmented<Value extends string | number>({
  label,
  value,
  options,
  onChange,
  compact,
  className,
}: ChoiceProps<Value> & { compact?: boolean }) {
  return (
    <fieldset
      aria-label={label}
      onKeyDown={(event) => focusByArrowKey(event, "horizontal")?.click()}
      className={cx(
        "flex gap-0.5 rounded-md border bg-void p-0.5",
        compact ? "text-2xs *:h-5.5" : "text-xs *:h-6.5",
        className,
      )}
    >
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          aria-pressed={option.value === value}
          disabled={option.disabled}
          onClick={() => onChange(option.value)}
          className="flex grow items-center justify-center gap-1.5 whitespace-nowrap rounded px-2.5 font-medium text-secondary transition-colors hover:text-primary disabled:opacity-45 aria-pressed:bg-surface aria-pressed:text-accent aria-pressed:shadow-card aria-pressed:ring-1 aria-pressed:ring-strong"
        >
          <ChoiceContent {...option} />
        </button>
      ))}
    </fieldset>
  );
}
