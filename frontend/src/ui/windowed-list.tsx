import { type ComponentProps, type Key, type ReactNode, useEffect, useEffectEvent } from "react";
import { cx } from "./cx";
import { type RowHeight, useWindowedRows } from "./windowing";

export interface WindowedListProps<Item> extends Omit<ComponentProps<"div">, "children" | "ref"> {
  items: readonly Item[];
  /** In pixels. A function should keep its identity between renders. */
  rowHeight: RowHeight<Item>;
  /** Without it rows are reused by position, which makes filtering cheap but suits only rows that hold no state. */
  rowKey?: (item: Item) => Key;
  /** This row is scrolled into view whenever the number changes. */
  revealIndex?: number;
  children: (item: Item, index: number) => ReactNode;
}

/** A scrolling list that renders only the rows in view. Give it a height through `className`, such as `grow`. */
export function WindowedList<Item>({
  items,
  rowHeight,
  rowKey,
  revealIndex = -1,
  className,
  children,
  ...rest
}: WindowedListProps<Item>) {
  const { ref, rows, offsets, before, after } = useWindowedRows(items, rowHeight);
  const reveal = useEffectEvent((index: number) => {
    const list = ref.current;
    if (!list || index < 0 || index >= items.length) return;
    list.scrollTop = Math.min(offsets[index], Math.max(list.scrollTop, offsets[index + 1] - list.clientHeight));
  });
  useEffect(() => reveal(revealIndex), [revealIndex]);
  return (
    <div ref={ref} className={cx("min-h-0 overflow-y-auto [overflow-anchor:none]", className)} {...rest}>
      <div style={{ paddingTop: before, paddingBottom: after }}>
        {rows.map(({ item, index, height }) => (
          <div key={rowKey?.(item) ?? index} style={{ height }}>
            {children(item, index)}
          </div>
        ))}
      </div>
    </div>
  );
}
