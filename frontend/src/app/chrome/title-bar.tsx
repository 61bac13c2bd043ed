import { type LucideIcon, Minus, Square, X } from "lucide-react";
import type { ReactNode } from "react";
import { backend, isApplePlatform, isDesktopShell } from "@/platform";
import { cx, keepFocus, levels } from "@/ui";

interface WindowButtonProps {
  icon: LucideIcon;
  size?: number;
  label: string;
  hover?: string;
  onClick: () => unknown;
}

function WindowButton({ icon: Icon, size = 15, label, hover = "hover:bg-hover", onClick }: WindowButtonProps) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={() => onClick()}
      className={cx("flex w-10 items-center justify-center text-secondary transition-colors", hover)}
    >
      <Icon size={size} />
    </button>
  );
}

/** On Apple platforms the system draws the window buttons, at the left. */
const hasOwnButtons = () => isDesktopShell() && !isApplePlatform();

/** A dialog's backdrop covers them like the rest of the window: the dialog is answered or dismissed first. */
function WindowButtons({ closeLabel }: { closeLabel: string }) {
  if (!hasOwnButtons()) return null;
  return (
    <div className="flex shrink-0 self-stretch">
      <WindowButton icon={Minus} label="最小化" onClick={backend.minimizeWindow} />
      <WindowButton icon={Square} size={12} label="最大化 / 还原" onClick={backend.toggleMaximizeWindow} />
      <WindowButton
        icon={X}
        label={closeLabel}
        hover="hover:bg-[#EF4444] hover:text-white"
        onClick={backend.closeWindow}
      />
    </div>
  );
}

/** Lies over the lock screen: a window without a frame could otherwise be neither moved nor closed. */
export function LockedTitleBar() {
  return (
    <div data-drag-region style={{ zIndex: levels.lock + 1 }} className="fixed inset-x-0 top-0 flex h-9.5 justify-end">
      <WindowButtons closeLabel="关闭" />
    </div>
  );
}

/** The top bar of a window: its empty parts drag the window, and the window buttons close it off. */
export function TitleBar({ closeLabel, children }: { closeLabel: string; children: ReactNode }) {
  return (
    // biome-ignore lint/a11y/noStaticElementInteractions: only keeps the buttons from taking the focus
    <header
      data-drag-region
      onMouseDown={keepFocus}
      className={cx(
        "flex h-9.5 shrink-0 items-center gap-1 border-b bg-surface",
        isDesktopShell() && isApplePlatform() ? "pl-19" : "pl-2",
        !hasOwnButtons() && "pr-2",
      )}
    >
      {children}
      <WindowButtons closeLabel={closeLabel} />
    </header>
  );
}
