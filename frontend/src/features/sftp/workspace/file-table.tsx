import type { ComponentProps, MouseEvent } from "react";
import { formatBytes, formatUnixTime } from "@/lib/format";
import { readablePath } from "@/lib/paths";
import { Badge, Checkbox, type Column, cx, EmptyState, type MenuItem, openContextMenu, Table, type Tone } from "@/ui";
import { EntryIcon } from "../fields";
import type { Difference, Entry } from "./listing";
import type { Pane } from "./use-pane";

export interface FileTableProps<E extends Entry> {
  title: string;
  pane: Pane<E>;
  /** Stand between the size and the time. */
  columns: Column<E>[];
  emptyText: string;
  differences: ReadonlyMap<string, Difference>;
  /** The badge of an entry that only this side has. */
  uniqueLabel: string;
  rowProps: (entry: E) => ComponentProps<"tr">;
  menuOf: (entry: E) => MenuItem[];
  onActivate: (entry: E) => unknown;
}

const marks: Record<Difference, { label?: string; tone: Tone; tint?: string }> = {
  unique: { tone: "success", tint: "bg-success/8" },
  newer: { label: "较新", tone: "warning", tint: "bg-warning/8" },
  "diff-size": { label: "大小不同", tone: "violet" },
};

const inCheckboxCell = ({ target }: MouseEvent) => (target as Element).closest("td")?.cellIndex === 0;

export function FileTable<E extends Entry>(props: FileTableProps<E>) {
  const { pane, differences } = props;

  function markOf({ path }: E) {
    const difference = differences.get(path);
    return difference && marks[difference];
  }

  function nameCell(entry: E) {
    const mark = markOf(entry);
    return (
      <span title={readablePath(entry.name)} className="flex items-center gap-1.5">
        <EntryIcon entry={entry} />
        {/* A run of spaces in a name is drawn as a run. */}
        <span className="truncate" style={{ whiteSpace: "pre" }}>
          {readablePath(entry.name)}
          {"isSymlink" in entry && entry.isSymlink && " ↗"}
        </span>
        {mark && <Badge tone={mark.tone}>{mark.label ?? props.uniqueLabel}</Badge>}
      </span>
    );
  }

  const allSelected = pane.visible.length > 0 && pane.visible.every(pane.isSelected);
  const columns: Column<E>[] = [
    {
      header: "选择",
      width: 30,
      headerCell: (
        <Checkbox
          hideLabel
          label="全选"
          checked={allSelected}
          onChange={allSelected ? pane.selectNone : pane.selectAll}
        />
      ),
      cell: (entry) => (
        <Checkbox
          hideLabel
          label={`选择 ${readablePath(entry.name)}`}
          checked={pane.isSelected(entry)}
          onChange={() => pane.toggle(entry)}
        />
      ),
    },
    { header: "名称", sortKey: "name", cell: nameCell },
    {
      header: "大小",
      sortKey: "size",
      width: 74,
      align: "right",
      mono: true,
      cell: (entry) => (entry.isDir ? "-" : formatBytes(entry.size)),
    },
    ...props.columns,
    { header: "修改时间", sortKey: "mtime", width: 92, mono: true, cell: (entry) => formatUnixTime(entry.modifiedTs) },
  ];

  function click(event: MouseEvent, entry: E, index: number) {
    if ((event.target as Element).closest("label")) return;
    if (event.shiftKey) pane.selectUpTo(index);
    else if (event.ctrlKey || event.metaKey || inCheckboxCell(event)) pane.toggle(entry);
    else pane.selectOnly(entry);
  }

  function rowProps(entry: E, index: number): ComponentProps<"tr"> {
    const { className, ...rest } = props.rowProps(entry);
    return {
      ...rest,
      "aria-selected": pane.isSelected(entry),
      className: cx(className, markOf(entry)?.tint),
      onClick: (event) => click(event, entry, index),
      onDoubleClick: (event) => inCheckboxCell(event) || props.onActivate(entry),
      onContextMenu(event) {
        if (!pane.isSelected(entry)) pane.selectOnly(entry);
        openContextMenu(event, props.menuOf(entry));
      },
    };
  }

  return (
    <Table
      key={pane.path}
      label={props.title}
      columns={columns}
      rows={pane.visible}
      rowKey={(entry) => entry.path}
      rowHeight={26}
      rowProps={rowProps}
      sort={pane.sort}
      onSort={pane.sortBy}
      empty={<EmptyState title={props.emptyText} />}
      className="grow basis-0 [&_table]:min-w-105"
    />
  );
}
