import { useMemo, useState } from "react";
import { Checkbox, cx, EmptyState, WindowedList } from "@/ui";
import { type DiffLine, lineDiff } from "./line-diff";

const looks = {
  equal: { sign: " ", className: "text-secondary" },
  add: { sign: "+", className: "bg-success/10 text-success" },
  remove: { sign: "-", className: "bg-danger/10 text-danger" },
};

function Line({ kind, oldNumber, newNumber, text }: DiffLine) {
  const { sign, className } = looks[kind];
  return (
    <div data-diff={kind} className={cx("flex h-full w-max min-w-full items-center whitespace-pre pr-4", className)}>
      <span className="w-12 shrink-0 text-right text-muted">{oldNumber}</span>
      <span className="w-12 shrink-0 text-right text-muted">{newNumber}</span>
      <span className="w-8 shrink-0 text-center">{sign}</span>
      <span className="select-text">{text || " "}</span>
    </div>
  );
}

interface DiffViewProps {
  before: string;
  after: string;
}

export function DiffView({ before, after }: DiffViewProps) {
  const [changesOnly, setChangesOnly] = useState(false);
  const diff = useMemo(() => lineDiff(before, after), [before, after]);
  const lines = useMemo(
    () => (changesOnly ? diff.lines.filter(({ kind }) => kind !== "equal") : diff.lines),
    [diff, changesOnly],
  );
  if (before === after) return <EmptyState className="grow" title="当前文件尚未修改，无差异变更" />;
  return (
    <>
      <div className="flex h-8 shrink-0 items-center gap-3 border-b px-4">
        <span className="text-success">+{diff.added} 新增行</span>
        <span className="text-danger">-{diff.removed} 删除行</span>
        {diff.truncated && <span className="text-warning">(超大文件采用简化差异模式)</span>}
        <Checkbox className="ml-auto" label="仅看变更行" checked={changesOnly} onChange={setChangesOnly} />
      </div>
      <WindowedList
        items={lines}
        rowHeight={20}
        rowKey={({ oldNumber, newNumber }) => `${oldNumber}:${newNumber}`}
        revealIndex={lines.findIndex(({ kind }) => kind !== "equal")}
        className="grow bg-void font-mono-code"
      >
        {(line) => <Line {...line} />}
      </WindowedList>
    </>
  );
}
