import { LoaderCircle, type LucideIcon } from "lucide-react";
import type { ComponentProps, MouseEvent } from "react";
import { cx } from "./cx";
import { type Tone, toneText, toneWash } from "./tone";

const BASE =
  "inline-flex shrink-0 items-center justify-center whitespace-nowrap rounded-md transition-colors disabled:opacity-45";

const variants = {
  primary:
    "border-transparent bg-accent text-accent-fg shadow-card enabled:hover:brightness-110 focus-visible:outline-offset-2",
  danger:
    "border-transparent bg-danger text-accent-fg shadow-card enabled:hover:brightness-110 focus-visible:outline-offset-2",
  secondary: "border-strong bg-surface text-primary enabled:hover:bg-hover",
  ghost: "border-transparent text-secondary enabled:hover:bg-hover enabled:hover:text-primary",
  link: "text-accent enabled:hover:underline",
};

const sizes = { sm: "h-6 px-2 text-2xs", compact: "h-7 px-2 text-xs", md: "h-8 px-3 text-xs" };

export interface ButtonProps extends ComponentProps<"button"> {
  variant?: keyof typeof variants;
  /** A tinted button in this colour, in place of the variant. */
  tone?: Tone;
  size?: keyof typeof sizes;
  icon?: LucideIcon;
  /** Disables the button and spins its icon. */
  busy?: boolean;
  /** Makes it a toggle, tinted while on. */
  pressed?: boolean;
}

export function Button({
  variant = "secondary",
  tone,
  size = "md",
  icon,
  busy,
  pressed,
  disabled,
  className,
  children,
  ...rest
}: ButtonProps) {
  const Icon = busy ? LoaderCircle : icon;
  const tint = pressed ? (tone ?? "accent") : pressed === undefined && tone;
  return (
    <button
      type="button"
      aria-pressed={pressed}
      disabled={disabled || busy}
      className={cx(
        BASE,
        "gap-1.5 font-medium",
        variant === "link" ? "text-2xs" : `border ${sizes[size]}`,
        tint ? `${toneWash[tint]} ${toneText[tint]} enabled:hover:border-current` : variants[variant],
        className,
      )}
      {...rest}
    >
      {Icon && (
        <Icon size={size === "sm" || variant === "link" ? 12 : 14} className={cx("shrink-0", busy && "animate-spin")} />
      )}
      {children}
    </button>
  );
}

const iconSizes = { xs: ["size-5", 13], sm: ["size-6", 14], md: ["size-7", 15], lg: ["size-8", 17] } as const;

const iconHover: Record<Tone, string> = {
  neutral: "enabled:hover:text-primary",
  accent: "enabled:hover:text-accent",
  success: "enabled:hover:text-success",
  warning: "enabled:hover:text-warning",
  danger: "enabled:hover:text-danger",
  violet: "enabled:hover:text-violet",
};

export interface IconButtonProps extends Omit<ComponentProps<"button">, "children"> {
  icon: LucideIcon;
  /** The tooltip, and the name that screen readers speak. */
  label: string;
  /** The colour under the pointer and while pressed. */
  tone?: Tone;
  size?: keyof typeof iconSizes;
  pressed?: boolean;
  iconClassName?: string;
}

export function IconButton({
  icon: Icon,
  label,
  tone,
  size = "md",
  pressed,
  className,
  iconClassName,
  ...rest
}: IconButtonProps) {
  const [box, pixels] = iconSizes[size];
  const pressedTone = tone ?? "accent";
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      aria-pressed={pressed}
      className={cx(
        BASE,
        box,
        pressed
          ? `${toneWash[pressedTone]} ${toneText[pressedTone]}`
          : `text-secondary enabled:hover:bg-hover ${iconHover[tone ?? "neutral"]}`,
        className,
      )}
      {...rest}
    >
      <Icon size={pixels} className={iconClassName} />
    </button>
  );
}

/** A click handler that takes a double click for one click, for actions that must not run twice by accident. */
export function singleClick(action: () => unknown) {
  return (event: MouseEvent) => {
    if (event.detail < 2) action();
  };
}
