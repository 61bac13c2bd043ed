import { useLayoutEffect, useMemo, useRef, useState } from "react";

/** Rows this far outside the view are rendered too, so that scrolling and Tab find them ready. */
const OVERSCAN_PX = 240;

/** The index of the first offset that is greater than `y`. */
function firstAfter(offsets: number[], y: number): number {
  let [low, high] = [0, offsets.length];
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle] > y) high = middle;
    else low = middle + 1;
  }
  return low;
}

export type RowHeight<Item> = number | ((item: Item) => number);

/** Which of `items` to render inside the scrolling element of `ref`, and the space that stands in for the rest. */
export function useWindowedRows<Item>(items: readonly Item[], rowHeight: RowHeight<Item>) {
  const ref = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const offsets = useMemo(() => {
    const tops = [0];
    for (const item of items)
      tops.push(tops[tops.length - 1] + (typeof rowHeight === "number" ? rowHeight : rowHeight(item)));
    return tops;
  }, [items, rowHeight]);

  // No list is taller than the window, which saves measuring each one.
  const [viewHeight, setViewHeight] = useState(window.innerHeight);
  useLayoutEffect(() => {
    const element = ref.current;
    const onScroll = () => setScrollTop(element?.scrollTop ?? 0);
    const onResize = () => setViewHeight(window.innerHeight);
    element?.addEventListener("scroll", onScroll, { passive: true });
    window.addEventListener("resize", onResize);
    return () => {
      element?.removeEventListener("scroll", onScroll);
      window.removeEventListener("resize", onResize);
    };
  }, []);

  const total = offsets[items.length];
  // The list may just have shrunk under a scroll position that the browser has yet to correct.
  const top = Math.min(scrollTop, Math.max(0, total - viewHeight));
  const start = Math.max(0, firstAfter(offsets, top - OVERSCAN_PX) - 1);
  const end = Math.min(items.length, firstAfter(offsets, top + viewHeight + OVERSCAN_PX));
  const rows = items.slice(start, end).map((item, at) => {
    const index = start + at;
    return { item, index, height: offsets[index + 1] - offsets[index] };
  });
  return { ref, rows, offsets, before: offsets[start], after: total - offsets[end] };
}
