import { Fragment, type ReactNode } from "react";
import { patchAt, removeAt } from "@/lib/lists";

export interface RowEdit<Item> {
  change: (patch: Partial<Item>) => void;
  remove: () => void;
}

interface ListRowsProps<Item> {
  items: Item[];
  onChange: (items: Item[]) => void;
  /** One row, which changes or removes only its own item. */
  children: (item: Item, edit: RowEdit<Item>) => ReactNode;
}

/** The rows of a list in the host form. */
export function ListRows<Item extends { id: string }>({ items, onChange, children }: ListRowsProps<Item>) {
  return (
    <ul className="space-y-1.5 empty:hidden">
      {items.map((item, index) => (
        <Fragment key={item.id || index}>
          {children(item, {
            change: (patch) => onChange(patchAt(items, index, patch)),
            remove: () => onChange(removeAt(items, index)),
          })}
        </Fragment>
      ))}
    </ul>
  );
}
