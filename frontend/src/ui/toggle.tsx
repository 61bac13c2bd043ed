import { Check } from "lucide-react";
import type { ReactNode } from "react";
import { cx } from "./cx";

export interface ToggleProps {
  label: string;
  /** Keeps the label as a tooltip and for screen readers only. */
  hideLabel?: boolean;
  hint?: ReactNode;
  title?: string;
  checked: boolean;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
  className?: string;
  /** Shown in place of the label's text. */
  children?: ReactNode;
}

const INPUT =
  "peer cursor-[inherit] appearance-none border transition-colors checked:border-accent checked:bg-accent focus-visible:outline-offset-1";

function Labelled({
  label,
  hideLabel,
  hint,
  title,
  disabled,
  className,
  content,
  children,
}: ToggleProps & { content: ReactNode }) {
  return (
    // biome-ignore lint/a11y/noLabelWithoutControl: the input comes in as a child
    <label
      title={title ?? (hideLabel ? label : undefined)}
      className={cx("relative flex items-start gap-2 text-xs", disabled ? "opacity-50" : "cursor-pointer", className)}
    >
      <span className="relative flex h-4 shrink-0 items-center">{children}</span>
      <span className={hideLabel ? "sr-only" : "min-w-0"}>
        {content ?? label}
        {hint && <span className="mt-0.5 block text-2xs text-muted">{hint}</span>}
      </span>
    </label>
  );
}

export function Checkbox(props: ToggleProps) {
  return (
    <Labelled {...props} content={props.children}>
      <input
        type="checkbox"
        checked={props.checked}
        disabled={props.disabled}
        onChange={(event) => props.onChange(event.target.checked)}
        className={cx(INPUT, "size-3.5 rounded border-muted/70 bg-surface")}
      />
      <Check
        size={10}
        strokeWidth={4}
        className="pointer-events-none invisible absolute left-0.5 text-accent-fg peer-checked:visible"
      />
    </Labelled>
  );
}
