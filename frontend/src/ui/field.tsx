/** Form controls. Each must be given a label; `hideLabel` keeps it for screen readers alone. */
import { ChevronDown, type LucideIcon } from "lucide-react";
import { type ComponentProps, type ReactNode, useId, useState } from "react";
import { clamp } from "../lib/numbers";
import { cx } from "./cx";

export interface FieldProps {
  label: string;
  hideLabel?: boolean;
  /** Stands at the right end of the label's line. */
  action?: ReactNode;
  /** A line of help below the control. */
  hint?: ReactNode;
  /** The small height, for rows and side panels. */
  compact?: boolean;
  mono?: boolean;
  /** Places the whole field in its parent's layout. */
  className?: string;
}

type ControlProps<Tag extends "input" | "textarea" | "select"> = FieldProps &
  Omit<ComponentProps<Tag>, "value" | "onChange" | "children">;

const CONTROL =
  "w-full min-w-0 rounded-md border border-strong bg-elevated text-primary text-xs outline-none transition-colors placeholder:text-muted/80 focus:border-accent focus:ring-2 focus:ring-accent-soft disabled:opacity-50";
const LABEL = "font-medium text-2xs text-secondary";

const height = (compact?: boolean) => (compact ? "h-7" : "h-8");

interface FrameProps extends FieldProps {
  children: (id: string) => ReactNode;
}

/** Parts a field's props into those of its frame, its height, and those of its control. */
function splitField<Props extends FieldProps>({
  label,
  hideLabel,
  action,
  hint,
  compact,
  mono,
  className,
  ...control
}: Props) {
  return { frame: { label, hideLabel, action, hint, mono, className }, compact, control };
}

function Frame({ label, hideLabel, action, hint, mono, className, children }: FrameProps) {
  const id = useId();
  return (
    <div className={cx("relative flex min-w-0 flex-col gap-1", className)}>
      <div className={hideLabel ? "sr-only" : "flex items-center justify-between gap-2"}>
        <label htmlFor={id} className={LABEL}>
          {label}
        </label>
        {action}
      </div>
      <div className={cx("relative flex min-h-0 grow items-start gap-2", mono && "font-mono-code")}>{children(id)}</div>
      {hint && <p className="text-2xs text-muted">{hint}</p>}
    </div>
  );
}

/** Labels a set of buttons or other controls that belong together. */
export function FieldGroup({
  label,
  action,
  className,
  children,
}: Pick<FieldProps, "label" | "action" | "className"> & { children: ReactNode }) {
  return (
    <fieldset aria-label={label} className={cx("flex min-w-0 flex-col gap-1", className)}>
      <div className="flex items-center justify-between gap-2">
        <span className={LABEL}>{label}</span>
        {action}
      </div>
      {children}
    </fieldset>
  );
}

export interface TextFieldProps extends ControlProps<"input"> {
  value: string;
  onChange?: (value: string) => void;
  icon?: LucideIcon;
  /** Stands beside the input, usually a button. */
  trailing?: ReactNode;
}

export function TextField({ icon: Icon, trailing, onChange, ...props }: TextFieldProps) {
  const { frame, compact, control } = splitField(props);
  return (
    <Frame {...frame}>
      {(id) => (
        <>
          {Icon && (
            <Icon size={13} className="pointer-events-none absolute top-1/2 left-2 -translate-y-1/2 text-muted" />
          )}
          <input
            id={id}
            autoComplete="off"
            autoCapitalize="off"
            spellCheck={false}
            onChange={(event) => onChange?.(event.target.value)}
            className={cx(CONTROL, height(compact), Icon ? "pr-2 pl-7" : compact ? "px-2" : "px-2.5")}
            {...control}
          />
          {trailing}
        </>
      )}
    </Frame>
  );
}

export interface TextAreaFieldProps extends ControlProps<"textarea"> {
  value: string;
  onChange?: (value: string) => void;
}

export function TextAreaField({ onChange, ...props }: TextAreaFieldProps) {
  const { frame, compact, control } = splitField(props);
  return (
    <Frame {...frame}>
      {(id) => (
        <textarea
          id={id}
          spellCheck={false}
          onChange={(event) => onChange?.(event.target.value)}
          className={cx(CONTROL, "resize-none self-stretch leading-relaxed", compact ? "px-2 py-1" : "px-2.5 py-1.5")}
          {...control}
        />
      )}
    </Frame>
  );
}

export interface NumberFieldProps extends Omit<TextFieldProps, "value" | "onChange" | "min" | "max"> {
  value: number;
  /** Called on every edit with a whole number within the bounds. */
  onChange: (value: number) => void;
  min: number;
  max: number;
  /** What an empty field or a zero stands for. */
  fallback?: number;
}

/** Keeps what is being typed until the field is left, so that "14" can be typed where the least is 10. */
export function NumberField({ value, onChange, min, max, fallback = 0, hint, ...rest }: NumberFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  function edit(text: string) {
    const typed = Math.round(Number(text)) || fallback;
    // More digits cannot bring a number back under the maximum.
    setDraft(typed > max ? String(max) : text);
    onChange(clamp(typed, min, max));
  }
  // While the typed number is not the one in effect, the field says which is.
  const differs = draft !== null && Number(draft) !== value;
  return (
    <TextField
      type="number"
      min={min}
      max={max}
      value={draft ?? String(value)}
      onChange={edit}
      onBlur={() => setDraft(null)}
      onKeyDown={(event) => event.key === "Enter" && setDraft(null)}
      hint={differs ? `生效值 ${value}（范围 ${min}–${max}）` : hint}
      {...rest}
    />
  );
}

export interface Option<Value> {
  value: Value;
  label: string;
  disabled?: boolean;
}

/** Options of one `group` follow each other, under that heading. */
type GroupedOption<Value> = Option<Value> & { group?: string };

function Options({ options }: { options: readonly GroupedOption<string | number>[] }) {
  return [...new Set(options.map(({ group }) => group))].map((group) => {
    const members = options
      .filter((option) => option.group === group)
      .map(({ value, label, disabled }) => (
        <option key={value} value={value} disabled={disabled}>
          {label}
        </option>
      ));
    return group ? (
      <optgroup key={group} label={group}>
        {members}
      </optgroup>
    ) : (
      members
    );
  });
}

export interface SelectFieldProps<Value> extends ControlProps<"select"> {
  value: Value;
  options: readonly GroupedOption<Value>[];
  onChange: (value: Value) => void;
}

/** A value that is not among the options is shown as it is, not as the first option. */
export function SelectField<Value extends string | number>({
  value,
  options,
  onChange,
  ...props
}: SelectFieldProps<Value>) {
  const { frame, compact, control } = splitField(props);
  const shown: readonly Option<Value>[] = options.some((option) => option.value === value)
    ? options
    : [{ value, label: String(value) }, ...options];
  return (
    <Frame {...frame}>
      {(id) => (
        <>
          <select
            id={id}
            value={value}
            onChange={(event) => onChange(shown[event.target.selectedIndex].value)}
            className={cx(CONTROL, height(compact), "appearance-none truncate pr-6", compact ? "pl-2" : "pl-2.5")}
            {...control}
          >
            <Options options={shown} />
          </select>
          <ChevronDown
            size={13}
            className={cx("pointer-events-none absolute right-2 text-muted", compact ? "top-2" : "top-2.5")}
          />
        </>
      )}
    </Frame>
  );
}

/** Reports the chosen colour, not every shade that the pointer passes on the way. */
export function ColorField({
  label,
  value,
  onChange,
}: {
  label: string;
  value: string;
  onChange: (color: string) => void;
}) {
  const [passing, setPassing] = useState<string | null>(null);
  return (
    <input
      type="color"
      title={label}
      aria-label={label}
      ref={(input) => {
        if (input) input.onchange = () => onChange(input.value);
      }}
      value={passing ?? value}
      onChange={(event) => setPassing(event.target.value)}
      onBlur={() => setPassing(null)}
      className="size-6 shrink-0 cursor-pointer appearance-none rounded-md border border-strong bg-surface p-0.5 [&::-webkit-color-swatch-wrapper]:p-0 [&::-webkit-color-swatch]:rounded-sm [&::-webkit-color-swatch]:border-0"
    />
  );
}

/** A TCP port. Unlike a `NumberField` it corrects nothing: a wrong port stops the form it stands in. Empty is 0. */
export function PortField({ value, onChange, ...rest }: Omit<NumberFieldProps, "min" | "max" | "fallback">) {
  return (
    <TextField
      mono
      required
      type="number"
      min={1}
      max={65_535}
      value={value ? String(value) : ""}
      onChange={(text) => onChange(Number(text) || 0)}
      {...rest}
    />
  );
}
