import { Search } from "lucide-react";
import { useState } from "react";
import { containsText } from "@/lib/search";
import type { HostView } from "@/platform";
import { useAppStore } from "@/store";
import { Button, Checkbox, Dot, EmptyState, TextField, VisibleText } from "@/ui";
import { hostAddress } from "../hosts/inventory/host-actions";
import { groupHosts, type HostGroup } from "../hosts/inventory/host-filter";

interface Selection {
  ticked: ReadonlySet<string>;
  tick(hosts: HostView[], on: boolean): void;
}

function HostLine({ host, ticked, tick }: { host: HostView } & Selection) {
  const connected = useAppStore((state) =>
    Object.values(state.sessions).some(({ hostId, status }) => hostId === host.id && status === "connected"),
  );
  return (
    <Checkbox
      label={host.name}
      checked={ticked.has(host.id)}
      onChange={(on) => tick([host], on)}
      className="rounded-md px-2 py-1.5 hover:bg-hover"
    >
      <span className="flex items-center gap-1.5">
        <Dot color={host.colorTag} />
        <span className="truncate font-medium">
          <VisibleText text={host.name} />
        </span>
        {connected && <span title="复用当前已连接会话" className="size-1.5 shrink-0 rounded-full bg-success" />}
      </span>
      <span className="block truncate font-mono-code text-2xs text-muted">{hostAddress(host)}</span>
    </Checkbox>
  );
}

function Group({ group: { name, hosts }, ...selection }: { group: HostGroup } & Selection) {
  const whole = hosts.every(({ id }) => selection.ticked.has(id));
  return (
    <section aria-label={name}>
      <header className="flex items-center justify-between gap-2 px-2 pt-2 pb-1">
        <h3 className="truncate font-medium text-2xs text-secondary">
          {name} ({hosts.length})
        </h3>
        <Button variant="link" onClick={() => selection.tick(hosts, !whole)}>
          {whole ? "取消整组" : "选整组"}
        </Button>
      </header>
      {hosts.map((host) => (
        <HostLine key={host.id} host={host} {...selection} />
      ))}
    </section>
  );
}

export function HostPicker({ candidates, ...selection }: { candidates: HostView[] } & Selection) {
  const [search, setSearch] = useState("");
  const groups = groupHosts(
    candidates.filter(({ name, host, group, tags }) => containsText(search.trim(), name, host, group, ...tags)),
  );
  return (
    <aside className="flex min-h-0 shrink-0 flex-col max-md:h-52 max-md:border-b md:w-68 md:border-r">
      <div className="space-y-2 border-b p-3">
        <TextField
          hideLabel
          icon={Search}
          label="筛选主机"
          placeholder="按名称 / IP / 分组 / 标签筛选..."
          value={search}
          onChange={setSearch}
        />
        <div className="flex items-center gap-3 text-2xs text-secondary">
          <span className="grow tabular-nums">
            已选 {candidates.filter(({ id }) => selection.ticked.has(id)).length}/{candidates.length}
          </span>
          <Button variant="link" onClick={() => selection.tick(candidates, true)}>
            全选
          </Button>
          <Button variant="link" onClick={() => selection.tick(candidates, false)}>
            清空
          </Button>
        </div>
      </div>
      <div className="min-h-0 grow overflow-y-auto px-1.5 pb-2">
        {groups.map((group) => (
          <Group key={group.name} group={group} {...selection} />
        ))}
        {groups.length === 0 && <EmptyState title="暂无可选的 SSH 主机" />}
      </div>
    </aside>
  );
}
