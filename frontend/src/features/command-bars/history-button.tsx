import { History, Search } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { appStore, useAppStore } from "@/store";
import { Button, Popover, TextField } from "@/ui";

const maxListed = 60;

function HistoryList({ history, onChoose }: { history: string[]; onChoose: (command: string) => void }) {
  const [search, setSearch] = useState("");
  const query = search.trim().toLowerCase();
  const matches = history.filter((command) => command.toLowerCase().includes(query)).slice(0, maxListed);

  function clear() {
    appStore.getState().clearCommandHistory();
    setSearch("");
    toast.info("已清空命令历史");
  }

  return (
    <>
      <div className="flex items-center gap-2 border-b p-2">
        <TextField
          compact
          hideLabel
          data-autofocus
          label="搜索历史命令"
          icon={Search}
          placeholder="搜索历史命令..."
          className="grow"
          value={search}
          onChange={setSearch}
        />
        {history.length > 0 && (
          <Button size="sm" tone="danger" onClick={clear}>
            清空历史
          </Button>
        )}
      </div>
      <div className="h-55 overflow-y-auto p-1">
        {matches.length === 0 && <p className="py-22 text-center text-muted">暂无匹配的历史命令</p>}
        {matches.map((command) => (
          <button
            key={command}
            type="button"
            title={command}
            onClick={() => onChoose(command)}
            className="block h-6.5 w-full truncate rounded px-2 text-left font-mono-code hover:bg-hover"
          >
            {command.replaceAll("\r", " ↵ ")}
          </button>
        ))}
      </div>
    </>
  );
}

export function HistoryButton({ onChoose }: { onChoose: (command: string) => void }) {
  const history = useAppStore((state) => state.commandHistory);
  const [anchor, setAnchor] = useState<Element | null>(null);

  function choose(command: string) {
    setAnchor(null);
    onChoose(command);
  }

  return (
    <>
      <Button
        variant="ghost"
        size="sm"
        icon={History}
        title="命令发送历史 (最多保存 200 条)"
        onClick={({ currentTarget }) => setAnchor(currentTarget)}
      >
        历史{history.length > 0 && ` (${history.length})`}
      </Button>
      {anchor && (
        <Popover
          role="dialog"
          aria-label="命令发送历史"
          anchor={anchor}
          onClose={() => setAnchor(null)}
          className="w-85"
        >
          <HistoryList history={history} onChoose={choose} />
        </Popover>
      )}
    </>
  );
}
