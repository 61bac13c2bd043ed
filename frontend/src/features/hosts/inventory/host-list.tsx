import { ChevronRight, ServerOff } from "lucide-react";
import { useMemo, useState } from "react";
import { toggled } from "@/lib/lists";
import type { HostView } from "@/platform";
import { appStore } from "@/store";
import { Button, cx, EmptyState, singleClick, WindowedList } from "@/ui";
import type { HostGroup } from "./host-filter";
import { HostRow } from "./host-row";

type Row = HostGroup | HostView;

const isGroup = (row: Row): row is HostGroup => "hosts" in row;
const rowHeight = (row: Row) => (isGroup(row) ? 28 : 42);

function GroupHeader({ group, collapsed, onToggle }: { group: HostGroup; collapsed: boolean; onToggle: () => void }) {
  const { name, hosts } = group;
  return (
    <div className="group flex h-full items-center gap-1 pr-2">
      <button
        type="button"
        aria-expanded={!collapsed}
        onClick={onToggle}
        className="flex h-6 min-w-0 grow items-center gap-1 rounded px-1 font-semibold text-2xs text-secondary hover:text-primary"
      >
        <ChevronRight size={12} className={cx("shrink-0 transition-transform", !collapsed && "rotate-90")} />
        <span className="truncate">{name}</span>
        <span className="font-normal text-muted tabular-nums">({hosts.length})</span>
      </button>
      <Button
        variant="link"
        title={`一键连接「${name}」全部 ${hosts.length} 台主机`}
        onClick={singleClick(() => appStore.getState().connectHostGroup(name, hosts))}
        className="opacity-0 focus-visible:opacity-100 group-hover:opacity-100 pointer-coarse:opacity-100"
      >
        连接整组
      </Button>
    </div>
  );
}

interface HostListProps {
  groups: HostGroup[];
  /** Null outside multi-select mode. */
  selection: ReadonlySet<string> | null;
  onToggleHost: (hostId: string) => void;
}

export function HostList({ groups, selection, onToggleHost }: HostListProps) {
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const rows = useMemo(
    () => groups.flatMap<Row>((group) => (collapsed.has(group.name) ? group : [group, ...group.hosts])),
    [groups, collapsed],
  );
  if (rows.length === 0) {
    return (
      <EmptyState icon={ServerOff} title="暂无匹配的服务器" className="grow">
        <Button variant="link" onClick={() => appStore.getState().openHostModal()}>
          添加第一台主机
        </Button>
      </EmptyState>
    );
  }
  return (
    <WindowedList items={rows} rowHeight={rowHeight} className="grow px-1.5 py-1">
      {(row) =>
        isGroup(row) ? (
          <GroupHeader
            group={row}
            collapsed={collapsed.has(row.name)}
            onToggle={() => setCollapsed(toggled(collapsed, row.name))}
          />
        ) : (
          <HostRow host={row} selected={selection?.has(row.id)} onToggle={onToggleHost} />
        )
      }
    </WindowedList>
  );
}
