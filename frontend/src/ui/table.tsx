import { ChevronDown, ChevronUp } from "lucide-react";
import type { ComponentProps, Key, ReactNode } from "react";
import { cx } from "./cx";
import { useWindowedRows } from "./windowing";

export interface Column<Row> {
  header: string;
  /** Shown in place of the header's text. */
  headerCell?: ReactNode;
  cell: (row: Row) => ReactNode;
  /** In pixels; the columns without one share the rest. */
  width?: number;
  align?: "right";
  mono?: boolean;
  /** Makes the header a button that calls the table's `onSort` with this key. */
  sortKey?: string;
}

export interface TableProps<Row> {
  label: string;
  columns: readonly Column<Row>[];
  rows: readonly Row[];
  rowKey: (row: Row) => Key;
  rowHeight?: number;
  /** Handlers and attributes of one row; `aria-selected` tints it. Rows are a Tailwind `group`. */
  rowProps?: (row: Row, index: number) => ComponentProps<"tr">;
  sort?: { key: string; descending: boolean };
  onSort?: (key: string) => void;
  /** Shown under the header while there are no rows. */
  empty?: ReactNode;
  className?: string;
}

function HeaderCell<Row>({ column, sort, onSort }: { column: Column<Row> } & Pick<TableProps<Row>, "sort" | "onSort">) {
  const { header, width, align, sortKey } = column;
  const order = sort && sort.key === sortKey ? (sort.descending ? "descending" : "ascending") : undefined;
  const Arrow = order === "descending" ? ChevronDown : ChevronUp;
  return (
    <th
      aria-sort={order}
      style={{ width }}
      className={cx(
        "sticky top-0 z-10 h-7 truncate border-b bg-elevated px-2 font-medium text-2xs text-secondary",
        align ? "text-right" : "text-left",
      )}
    >
      {sortKey ? (
        <button
          type="button"
          onClick={() => onSort?.(sortKey)}
          className="inline-flex items-center gap-0.5 hover:text-primary"
        >
          {header}
          {order && <Arrow size={11} />}
        </button>
      ) : (
        (column.headerCell ?? header)
      )}
    </th>
  );
}

/** A scrolling table of one-line rows under a fixed header. Only the rows in view are rendered. */
export function Table<Row>({
  label,
  columns,
  rows,
  rowKey,
  rowHeight = 28,
  rowProps,
  sort,
  onSort,
  empty,
  className,
}: TableProps<Row>) {
  const { ref, rows: shown, before, after } = useWindowedRows(rows, rowHeight);
  return (
    <div ref={ref} className={cx("min-h-0 overflow-auto [overflow-anchor:none]", className)}>
      <table aria-label={label} className="w-full table-fixed border-separate border-spacing-0 text-xs">
        <thead>
          <tr>
            {columns.map((column) => (
              <HeaderCell key={column.header} column={column} sort={sort} onSort={onSort} />
            ))}
          </tr>
        </thead>
        <tbody>
          {before > 0 && <tr style={{ height: before }} />}
          {shown.map(({ item, index, height }) => {
            const { className: rowClassName, ...attributes } = rowProps?.(item, index) ?? {};
            return (
              <tr
                key={rowKey(item)}
                style={{ height }}
                className={cx("group hover:bg-hover/60 aria-selected:bg-accent-soft", rowClassName)}
                {...attributes}
              >
                {columns.map(({ header, cell, align, mono }) => (
                  <td
                    key={header}
                    className={cx(
                      "truncate border-hairline/60 border-b px-2",
                      align && "text-right tabular-nums",
                      mono && "font-mono-code text-2xs",
                    )}
                  >
                    {cell(item)}
                  </td>
                ))}
              </tr>
            );
          })}
          {after > 0 && <tr style={{ height: after }} />}
        </tbody>
      </table>
      {rows.length === 0 && empty}
    </div>
  );
}
