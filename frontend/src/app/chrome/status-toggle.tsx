import type { LucideIcon } from "lucide-react";
import { cx, keepFocus, type Tone, toneText, toneWash } from "@/ui";

const labelVisibility = { always: "", sm: "max-sm:hidden", md: "max-md:hidden", lg: "max-lg:hidden" };

interface StatusToggleProps {
  icon: LucideIcon;
  label: string;
  /** The window width from which the label shows. */
  labelFrom: keyof typeof labelVisibility;
  title: string;
  on: boolean;
  tone: Tone;
  onClick: () => unknown;
}

export function StatusToggle({ icon: Icon, label, labelFrom, title, on, tone, onClick }: StatusToggleProps) {
  return (
    <button
      type="button"
      title={title}
      aria-pressed={on}
      onMouseDown={keepFocus}
      onClick={() => onClick()}
      className={cx(
        "flex h-4.5 items-center gap-1 rounded px-1.5 transition-colors",
        on ? `${toneWash[tone]} ${toneText[tone]}` : "text-muted hover:bg-hover hover:text-primary",
      )}
    >
      <Icon size={12} />
      <span className={labelVisibility[labelFrom]}>{label}</span>
    </button>
  );
}
