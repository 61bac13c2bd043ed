import { Columns2, LayoutGrid, ListChecks, Search, Sparkles, SquareTerminal } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import { toggled } from "@/lib/lists";
import { isHarmonyBridge } from "@/platform";
import { useAppStore, useStoreFields } from "@/store";
import { Button, TextField } from "@/ui";
import { type HostFilter, visibleGroups } from "./inventory/host-filter";
import { HostList } from "./inventory/host-list";
import { InventoryHeader } from "./inventory/inventory-header";
import { QuickConnect } from "./inventory/quick-connect";
import { SelectionFooter } from "./inventory/selection-footer";
import { TagChips } from "./inventory/tag-chips";
import { WorkspaceBox } from "./inventory/workspace-box";

function SessionStarters() {
  const { openDemoSession, openLocalSession, openSftpTab } = useStoreFields(
    "openDemoSession",
    "openLocalSession",
    "openSftpTab",
  );
  return (
    <div className="grid grid-cols-2 gap-1.5 border-t p-2">
      <Button size="compact" icon={Sparkles} onClick={() => openDemoSession()}>
        演示服务器
      </Button>
      {isHarmonyBridge() ? (
        <Button size="compact" icon={Columns2} onClick={() => openSftpTab()}>
          SFTP 双栏
        </Button>
      ) : (
        <Button size="compact" icon={SquareTerminal} onClick={() => openLocalSession()}>
          本地终端
        </Button>
      )}
    </div>
  );
}

/** The side panel that lists, filters and connects the saved hosts. */
export function HostInventoryPanel() {
  const { hosts } = useStoreFields("hosts");
  const workspaceCount = useAppStore((state) => state.settings.workspaces.length);
  const [filter, setFilter] = useState<HostFilter>({ search: "", tag: null, recentOnly: false });
  const [workspacesOpen, setWorkspacesOpen] = useState(false);
  // Null outside multi-select mode.
  const [selection, setSelection] = useState<ReadonlySet<string> | null>(null);

  const groups = useMemo(() => visibleGroups(hosts, filter), [hosts, filter]);
  const changeFilter = (change: Partial<HostFilter>) => setFilter({ ...filter, ...change });
  const toggleHost = useCallback((hostId: string) => setSelection((ids) => ids && toggled(ids, hostId)), []);

  return (
    <div className="flex h-full min-h-0 flex-col bg-surface text-xs">
      <InventoryHeader />
      <div className="space-y-1.5 border-b p-2">
        <QuickConnect />
        <div className="flex flex-wrap justify-end gap-1">
          <TextField
            hideLabel
            compact
            label="筛选主机"
            icon={Search}
            placeholder="筛选主机名 / IP / 分组..."
            value={filter.search}
            onChange={(search) => changeFilter({ search })}
            className="grow basis-28"
          />
          <Button
            size="compact"
            title="仅查看最近连接的主机"
            pressed={filter.recentOnly}
            onClick={() => changeFilter({ recentOnly: !filter.recentOnly })}
          >
            最近
          </Button>
          <Button
            size="compact"
            icon={LayoutGrid}
            tone={workspacesOpen || workspaceCount > 0 ? "violet" : undefined}
            title="工作区快照：一键保存或恢复多台主机组合"
            aria-expanded={workspacesOpen}
            onClick={() => setWorkspacesOpen(!workspacesOpen)}
          >
            {workspaceCount || null}
          </Button>
          <Button
            size="compact"
            icon={ListChecks}
            title="多选批量操作（批量执行 / 测速 / 导出 SSH Config）"
            pressed={selection !== null}
            onClick={() => setSelection(selection ? null : new Set())}
          />
        </div>
        <TagChips hosts={hosts} selected={filter.tag} onSelect={(tag) => changeFilter({ tag })} />
        {workspacesOpen && <WorkspaceBox />}
      </div>
      <HostList groups={groups} selection={selection} onToggleHost={toggleHost} />
      {selection && (
        <SelectionFooter
          selected={hosts.filter(({ id }) => selection.has(id))}
          onSelectAll={() => setSelection(new Set(groups.flatMap((group) => group.hosts.map(({ id }) => id))))}
          onClear={() => setSelection(new Set())}
        />
      )}
      <SessionStarters />
    </div>
  );
}
