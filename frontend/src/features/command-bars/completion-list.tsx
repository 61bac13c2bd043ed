import { Badge, cx, keepFocus, scrollIntoView, type Tone } from "@/ui";
import type { CompletionEntry } from "./completion";

const sourceTones: Record<CompletionEntry["source"], Tone> = { 历史: "accent", 片段: "warning", 常用: "neutral" };

interface CompletionListProps {
  entries: CompletionEntry[];
  highlighted: number;
  onChoose: (command: string) => void;
}

export function CompletionList({ entries, highlighted, onChoose }: CompletionListProps) {
  return (
    <div className="absolute inset-x-0 bottom-full z-20 mb-1 hidden max-h-52.5 flex-col overflow-hidden rounded-lg border border-strong bg-elevated shadow-popover group-focus-within:flex">
      <p className="flex justify-between gap-3 whitespace-nowrap border-b px-2.5 py-1 text-2xs text-muted">
        <span className="truncate">智能命令补全（历史 / 片段 / 常用指令）</span>
        <span>Tab 补全 · Esc 关闭</span>
      </p>
      <div role="listbox" aria-label="命令补全" onMouseDown={keepFocus} className="overflow-y-auto p-1">
        {entries.map(({ cmd, hint, source }, index) => (
          <button
            key={cmd}
            ref={index === highlighted ? scrollIntoView : undefined}
            type="button"
            role="option"
            tabIndex={-1}
            aria-selected={index === highlighted}
            onClick={() => onChoose(cmd)}
            className={cx(
              "flex h-6.5 w-full items-center gap-2 rounded px-1.5 text-left",
              index === highlighted ? "bg-accent-soft" : "hover:bg-hover",
            )}
          >
            <span className="grow truncate font-mono-code">{cmd}</span>
            <span className="max-w-35 shrink-0 truncate text-2xs text-muted">{hint}</span>
            <Badge tone={sourceTones[source]}>{source}</Badge>
          </button>
        ))}
      </div>
    </div>
  );
}
