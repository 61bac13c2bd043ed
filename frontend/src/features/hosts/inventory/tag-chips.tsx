import { X } from "lucide-react";
import { useMemo } from "react";
import type { HostView } from "@/platform";
import { Button, IconButton } from "@/ui";
import { runBatchOn } from "./host-actions";
import { hasTag, tagCounts } from "./host-filter";

const MAX_CHIPS = 10;

interface TagChipsProps {
  hosts: HostView[];
  selected: string | null;
  onSelect: (tag: string | null) => void;
}

export function TagChips({ hosts, selected, onSelect }: TagChipsProps) {
  const chips = useMemo(() => tagCounts(hosts).slice(0, MAX_CHIPS), [hosts]);
  // A selected tag may have lost its last host; its filter must still be there to clear.
  if (chips.length === 0 && selected === null) return null;
  return (
    <div className="flex flex-wrap items-center gap-1">
      {chips.map(([tag, count]) => (
        <button
          key={tag}
          type="button"
          aria-pressed={tag === selected}
          onClick={() => onSelect(tag === selected ? null : tag)}
          className="h-5 max-w-full truncate rounded-full border px-2 text-[10px] text-secondary hover:bg-hover aria-pressed:border-accent/40 aria-pressed:bg-accent-soft aria-pressed:text-accent"
        >
          #{tag} <span className="tabular-nums opacity-70">{count}</span>
        </button>
      ))}
      {selected !== null && (
        <span className="ml-auto flex items-center gap-1">
          <Button
            variant="link"
            title={`对 #${selected} 全部 SSH 主机批量执行命令`}
            onClick={() =>
              runBatchOn(
                hosts.filter((host) => hasTag(host, selected)),
                `标签 #${selected} 下没有 SSH 主机`,
              )
            }
          >
            批量执行
          </Button>
          <IconButton icon={X} size="sm" label="清除标签筛选" onClick={() => onSelect(null)} />
        </span>
      )}
    </div>
  );
}
