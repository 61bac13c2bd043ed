import { useState } from "react";
import { toast } from "sonner";
import { backend, type RemoteSearchHit } from "@/platform";
import type { SessionRecord } from "@/store";
import { attempt, Button, Checkbox, Note, TextField, useBusy } from "@/ui";
import { LineForm } from "../fields";

const maxResults = 80;

interface RemoteSearchProps {
  session: SessionRecord;
  folder: string;
  onOpen: (hit: RemoteSearchHit) => void;
}

export function RemoteSearch({ session: { kind, sessionId }, folder, onOpen }: RemoteSearchProps) {
  const [query, setQuery] = useState("");
  const [inContent, setInContent] = useState(false);
  const [hits, setHits] = useState<RemoteSearchHit[]>([]);
  const [running, run] = useBusy();

  async function search() {
    const found = await backend.sftpSearchRemote(kind, sessionId, folder, query.trim(), inContent, maxResults);
    setHits(found);
    if (found.length === 0) toast.info("未找到匹配文件或文本内容");
  }

  return (
    <div className="shrink-0 space-y-1.5 border-b bg-void/50 p-2">
      <LineForm onSubmit={() => query.trim() && run(() => attempt("远端搜索失败", search))}>
        <TextField
          compact
          hideLabel
          autoFocus
          label="远程查找"
          className="grow"
          placeholder={inContent ? "grep 搜索文件内容..." : "find 递归查找文件名..."}
          value={query}
          onChange={setQuery}
        />
        <Button type="submit" size="compact" variant="primary" disabled={running}>
          {running ? "..." : "搜"}
        </Button>
      </LineForm>
      <Checkbox label="搜索文件内容 (grep -rnI)" checked={inContent} onChange={setInContent} />
      <Note className="truncate">范围: {folder}</Note>
      <div className="max-h-37.5 overflow-y-auto rounded border bg-surface font-mono-code text-2xs empty:hidden">
        {hits.map((hit) => (
          <button
            key={`${hit.path}:${hit.lineNumber}`}
            type="button"
            className="block w-full px-2 py-1 text-left hover:bg-hover"
            onClick={() => onOpen(hit)}
          >
            <span className="block break-all">
              {hit.isDir ? "📁" : "📄"} {hit.path}
              {hit.lineNumber !== null && `:${hit.lineNumber}`}
            </span>
            <span className="block truncate text-muted">{hit.preview}</span>
          </button>
        ))}
      </div>
    </div>
  );
}
