import { ArrowLeft, ArrowRight, ArrowUp, type LucideIcon, RefreshCw, Trash2 } from "lucide-react";
import type { ComponentProps, KeyboardEvent, ReactNode, RefObject } from "react";
import { formatBytes } from "@/lib/format";
import { readablePath } from "@/lib/paths";
import { confirmDialog, cx, IconButton, type Option, SelectField } from "@/ui";
import { FilterField, NameForm } from "../fields";
import { FileTable, type FileTableProps } from "./file-table";
import type { Entry } from "./listing";
import { PathBar } from "./path-bar";
import { parentPath } from "./paths";
import type { NameRequest, Pane } from "./use-pane";

const namesInQuestion = 8;

/** Asks before deleting, and names the first few of the entries. */
export function confirmDeleting(title: string, entries: Entry[]): Promise<boolean> {
  const paths = entries.slice(0, namesInQuestion).map(({ path }) => readablePath(path));
  const message = [...paths, ...(entries.length > namesInQuestion ? ["…"] : [])].join("\n");
  return confirmDialog({ title, message, confirmLabel: "确认删除", danger: true });
}

interface FilePaneProps<E extends Entry> extends FileTableProps<E> {
  ref: RefObject<HTMLElement | null>;
  icon: LucideIcon;
  texts: { places: string; refresh: string; remove: string; filter: string; path: string; mkdir: string };
  places: Option<string>[];
  /** The side's own buttons, before the one that deletes. */
  buttons: ReactNode;
  highlighted: boolean;
  dropProps: ComponentProps<"section">;
  navigate: (path: string) => unknown;
  /** Enter on the one selected file. */
  onEnter?: (entry: E) => unknown;
  onName: (request: NameRequest, name: string) => Promise<boolean>;
  onDelete: (entries: E[]) => unknown;
}

function Summary<E extends Entry>({ pane: { visible, selected } }: { pane: Pane<E> }) {
  const size = selected.reduce((sum, entry) => sum + (entry.isDir ? 0 : entry.size), 0);
  return (
    <footer className="flex h-6 shrink-0 items-center justify-between border-t px-3 text-2xs text-muted">
      <span>共 {visible.length} 项</span>
      <span>
        已选 {selected.length} 项{size > 0 && ` (${formatBytes(size)})`}
      </span>
    </footer>
  );
}

/** One side of the workspace. What differs between the two comes in as properties. */
export function FilePane<E extends Entry>(props: FilePaneProps<E>) {
  const { ref, title, icon: Icon, texts, pane, navigate } = props;
  const { only, nameRequest } = pane;

  const goUp = () => navigate(parentPath(pane.path));
  const deleteSelection = () => props.onDelete(pane.visibleSelection());
  const keepKeys = () => ref.current?.focus();

  const keys: Record<string, () => unknown> = {
    Escape: () => pane.askName(null),
    F5: pane.refresh,
    Backspace: goUp,
    F2: () => only && pane.askName({ mode: "rename", entry: only }),
    Delete: deleteSelection,
    Enter: () => only && (only.isDir ? navigate(only.path) : props.onEnter?.(only)),
  };

  function onKeyDown(event: KeyboardEvent) {
    const target = event.target as Element;
    if (target.matches("input:not([type=checkbox]), select") || (event.key === "Enter" && target.matches("button")))
      return;
    const isSelectAll = (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "a";
    const action = isSelectAll ? pane.selectAll : keys[event.key];
    if (!action) return;
    event.preventDefault();
    action();
  }

  return (
    <section
      ref={ref}
      aria-label={title}
      tabIndex={-1}
      className="group/pane relative flex min-h-0 min-w-0 grow flex-col bg-surface outline-none"
      onKeyDown={onKeyDown}
      {...props.dropProps}
    >
      <header className="flex min-h-9 shrink-0 flex-wrap items-center gap-x-1.5 gap-y-1 py-1 pr-1.5 pl-3">
        <Icon size={14} className="shrink-0 text-muted group-focus-within/pane:text-accent" />
        <h2 className="shrink-0 font-semibold">{title}</h2>
        <SelectField
          compact
          hideLabel
          label={texts.places}
          className="mr-auto w-24 max-w-38 grow"
          value=""
          options={[{ value: "", label: texts.places, disabled: true }, ...props.places]}
          onChange={navigate}
        />
        <div className="flex flex-wrap">
          <IconButton size="sm" icon={ArrowLeft} label="后退" disabled={!pane.back} onClick={pane.back} />
          <IconButton size="sm" icon={ArrowRight} label="前进" disabled={!pane.forward} onClick={pane.forward} />
          <IconButton size="sm" icon={ArrowUp} label="上级目录 (Backspace)" onClick={goUp} />
          <IconButton
            size="sm"
            icon={RefreshCw}
            label={texts.refresh}
            iconClassName={pane.loading ? "animate-spin" : undefined}
            onClick={pane.refresh}
          />
          {props.buttons}
          <IconButton
            size="sm"
            tone="danger"
            icon={Trash2}
            label={texts.remove}
            disabled={pane.selected.length === 0}
            onClick={deleteSelection}
          />
        </div>
      </header>
      <div className="flex shrink-0 gap-1.5 border-b px-2 pb-1.5">
        <PathBar
          label={texts.path}
          path={pane.path}
          onGo={(path) => {
            keepKeys();
            navigate(path);
          }}
        />
        <FilterField className="w-32" placeholder={texts.filter} value={pane.filter} onChange={pane.setFilter} />
      </div>
      {nameRequest && (
        <NameForm
          key={nameRequest.mode === "rename" ? nameRequest.entry.path : nameRequest.mode}
          label={{ mkdir: texts.mkdir, mkfile: "新建文件:", rename: "重命名:" }[nameRequest.mode]}
          initial={nameRequest.mode === "rename" ? nameRequest.entry.name : ""}
          onSubmit={(name) => props.onName(nameRequest, name)}
          onClose={() => {
            pane.askName(null);
            keepKeys();
          }}
        />
      )}
      <FileTable {...props} />
      <Summary pane={pane} />
      <div
        className={cx(
          "pointer-events-none absolute inset-0 z-10",
          props.highlighted && "bg-accent/5 ring-2 ring-accent ring-inset",
        )}
      />
    </section>
  );
}
