import { type LucideIcon, X } from "lucide-react";
import type { ReactNode, SyntheticEvent } from "react";
import { createPortal } from "react-dom";
import { IconButton } from "./button";
import { cx } from "./cx";
import { useLayer } from "./layers";
import { type Tone, toneText, toneWash } from "./tone";

/** Stacking levels; at equal levels the one opened later lies on top. */
export const levels = {
  dialog: 50,
  onboarding: 55,
  question: 60,
  approval: 65,
  login: 70,
  consent: 70,
  menu: 80,
  lock: 95,
};

export interface OverlayProps {
  /** Names the dialog for screen readers. */
  label: string;
  /** Called on Escape and on a press on the backdrop. Without it the dialog must be answered. */
  onClose?: () => void;
  /** False where a stray click must not throw away work or answer a question. */
  closeOnBackdrop?: boolean;
  level?: number;
  /** Replaces the backdrop's colour and the centring of the panel. */
  backdropClassName?: string;
  className?: string;
  children?: ReactNode;
}

/** A bare modal panel over a backdrop, for screens that draw their own frame. Mark the first focus `data-autofocus`. */
export function Overlay({
  label,
  onClose,
  closeOnBackdrop = true,
  level = levels.dialog,
  backdropClassName = "items-center bg-black/50",
  className,
  children,
}: OverlayProps) {
  const panel = useLayer<HTMLDivElement>(level, onClose);
  return createPortal(
    // biome-ignore lint/a11y/noStaticElementInteractions: Escape does the same from the keyboard
    <div
      style={{ zIndex: level }}
      // The panel keeps clear of the title bar, which the backdrop darkens with its window buttons.
      className={cx("fixed inset-0 flex justify-center p-4 pt-11", backdropClassName)}
      onMouseDown={(event) => {
        if (event.target !== event.currentTarget) return;
        event.preventDefault();
        if (closeOnBackdrop) onClose?.();
      }}
    >
      <div
        ref={panel}
        role="dialog"
        aria-modal
        aria-label={label}
        tabIndex={-1}
        className={cx(
          "flex max-h-full w-full flex-col overflow-hidden rounded-xl border border-strong bg-surface text-xs shadow-popover outline-none",
          className,
        )}
      >
        {children}
      </div>
    </div>,
    document.body,
  );
}

const widths = { xs: "max-w-110", sm: "max-w-115", md: "max-w-xl", lg: "max-w-3xl", xl: "max-w-5xl" };

export interface DialogProps extends Omit<OverlayProps, "label"> {
  title: string;
  subtitle?: ReactNode;
  icon?: LucideIcon;
  tone?: Tone;
  size?: keyof typeof widths;
  /** Controls in the title row, before the close button. */
  actions?: ReactNode;
  /** The tooltip of the close button. */
  closeLabel?: string;
  /** Disables the close button; Escape still closes. */
  closeDisabled?: boolean;
  /** Stays in place between the title and the scrolling body, usually `Tabs`. */
  toolbar?: ReactNode;
  /** Buttons, aligned to the right. */
  footer?: ReactNode;
  /** Makes body and footer one form, submitted by Enter or by a button of type "submit". */
  onSubmit?: () => void;
  /** Replaces the body's padding, spacing and scrolling. */
  bodyClassName?: string;
}

export function Dialog({
  title,
  subtitle,
  icon: Icon,
  tone = "accent",
  size = "md",
  actions,
  closeLabel = "关闭",
  closeDisabled,
  toolbar,
  footer,
  onSubmit,
  bodyClassName = "space-y-4 overflow-y-auto p-5",
  className,
  children,
  ...overlay
}: DialogProps) {
  const Content = onSubmit ? "form" : "div";
  function submit(event: SyntheticEvent) {
    event.preventDefault();
    event.stopPropagation();
    onSubmit?.();
  }
  return (
    <Overlay label={title} className={cx(widths[size], className)} {...overlay}>
      <header className="flex shrink-0 items-center gap-3 border-b py-3 pr-3 pl-5">
        {Icon && (
          <span
            className={cx(
              "flex size-8 shrink-0 items-center justify-center rounded-lg border",
              toneWash[tone],
              toneText[tone],
            )}
          >
            <Icon size={16} />
          </span>
        )}
        <div className="min-w-0 grow">
          <h2 className={cx("wrap-anywhere font-semibold text-sm", tone === "danger" && "text-danger")}>{title}</h2>
          {subtitle && <p className="wrap-anywhere text-2xs text-secondary">{subtitle}</p>}
        </div>
        {actions}
        {overlay.onClose && (
          <IconButton icon={X} label={closeLabel} disabled={closeDisabled} onClick={overlay.onClose} />
        )}
      </header>
      {toolbar}
      <Content onSubmit={submit} className="flex min-h-0 grow flex-col">
        {children && <div className={cx("min-h-0 grow", bodyClassName)}>{children}</div>}
        {footer && (
          <footer
            className={cx(
              "flex shrink-0 flex-wrap items-center justify-end gap-2 bg-elevated px-5 py-3",
              Boolean(children) && "border-t",
            )}
          >
            {footer}
          </footer>
        )}
      </Content>
    </Overlay>
  );
}
