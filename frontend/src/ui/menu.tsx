import type { LucideIcon } from "lucide-react";
import type { MouseEvent } from "react";
import { focusByArrowKey } from "./arrow-keys";
import { cx } from "./cx";
import { type Anchor, Popover, type Room } from "./popover";
import { showTransient } from "./transient";

export interface MenuAction {
  label: string;
  icon?: LucideIcon;
  /** Shown at the right, usually the keyboard shortcut. */
  hint?: string;
  danger?: boolean;
  disabled?: boolean;
  onSelect: () => unknown;
}

/** Falsy entries are left out, so that an item can be written `condition && {...}`. */
export type MenuItem = MenuAction | "separator" | false | null | undefined;

function MenuButton({ action, onChoose }: { action: MenuAction; onChoose: () => void }) {
  const { label, icon: Icon, hint, danger, disabled } = action;
  return (
    <button
      type="button"
      role="menuitem"
      disabled={disabled}
      onClick={onChoose}
      onMouseMove={(event) => event.currentTarget.focus()}
      className={cx(
        "flex h-7 w-full items-center gap-2 rounded px-2 text-left outline-none disabled:opacity-45",
        danger ? "text-danger focus:bg-danger/10" : "focus:bg-hover",
      )}
    >
      {Icon && <Icon size={14} className={cx("shrink-0", !danger && "text-secondary")} />}
      <span className="grow truncate">{label}</span>
      {hint && <span className="shrink-0 pl-4 text-2xs text-muted">{hint}</span>}
    </button>
  );
}

/** A menu of one width, whose corner goes to the pointer unless that would leave it less room than it is given. */
export interface MenuFrame {
  width: number;
  room: Room;
}

/** Opens a menu at a point or under an element. The chosen action runs once the menu has given the focus back. */
export async function openMenu(anchor: Anchor, items: MenuItem[], width?: number): Promise<void> {
  const chosen = await showTransient<MenuAction | null>((finish) => (
    <Popover
      role="menu"
      anchor={anchor}
      onClose={() => finish(null)}
      onKeyDown={(event) => focusByArrowKey(event, "vertical")}
      style={width ? { width } : undefined}
      className={cx("p-1", !width && "w-max min-w-49 max-w-96")}
    >
      {items.map((item, index) => {
        const key = `item-${index}`;
        if (item === "separator") return <hr key={key} className="mx-1 my-1" />;
        return item && <MenuButton key={key} action={item} onChoose={() => finish(item)} />;
      })}
    </Popover>
  ));
  chosen?.onSelect();
}

/** For `onContextMenu`: replaces the browser's menu and keeps the event from the elements around. */
export function openContextMenu(event: MouseEvent, items: MenuItem[], frame?: MenuFrame): void {
  event.preventDefault();
  event.stopPropagation();
  void openMenu({ clientX: event.clientX, clientY: event.clientY, room: frame?.room }, items, frame?.width);
}
