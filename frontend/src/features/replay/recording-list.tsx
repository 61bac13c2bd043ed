import { Film, Trash2 } from "lucide-react";
import { useState } from "react";
import { formatBytes, formatUnixTime } from "@/lib/format";
import type { RecordingInfo } from "@/platform";
import { Button, cx, EmptyState, IconButton, Note, singleClick } from "@/ui";

interface RecordingListProps {
  recordings: RecordingInfo[];
  selectedName: string | undefined;
  onSelect: (fileName: string) => void;
  onDelete: (fileName: string) => void;
}

export function RecordingList({ recordings, selectedName, onSelect, onDelete }: RecordingListProps) {
  const [armedName, arm] = useState<string>();
  if (recordings.length === 0) {
    return (
      <EmptyState icon={Film} title="暂无磁盘会话录像" className="h-full">
        <Note>在终端工具栏点击 Rec，或在「设置 → 安全与密钥」开启自动录制所有会话。</Note>
      </EmptyState>
    );
  }
  return (
    <ul className="space-y-1 p-2">
      {recordings.map(({ fileName, title, createdAt, sizeBytes }) => (
        <li
          key={fileName}
          className={cx(
            "flex items-center gap-1 rounded-md pr-1.5",
            fileName === selectedName ? "bg-accent-soft text-accent" : "hover:bg-hover",
          )}
        >
          <button
            type="button"
            title={fileName}
            aria-current={fileName === selectedName}
            onClick={() => onSelect(fileName)}
            className="min-w-0 grow rounded-md px-2.5 py-2 text-left"
          >
            <span className="block truncate font-medium">{title}</span>
            <span className="font-mono-code text-2xs text-muted">
              {formatUnixTime(createdAt)} · {formatBytes(sizeBytes)}
            </span>
          </button>
          {fileName === armedName ? (
            <Button size="sm" variant="danger" title="再次点击确认删除" onClick={singleClick(() => onDelete(fileName))}>
              确认删除
            </Button>
          ) : (
            <IconButton icon={Trash2} label="删除此录像" size="sm" tone="danger" onClick={() => arm(fileName)} />
          )}
        </li>
      ))}
    </ul>
  );
}
