import { Copy, Star, Terminal } from "lucide-react";
import { useState } from "react";
import { appStore, type SessionRecord, useAppStore } from "@/store";
import { attempt, Button, IconButton, TextField } from "@/ui";
import { LineForm } from "../fields";
import type { PanelActions } from "./panel-actions";
import type { RemoteTree } from "./use-remote-tree";

interface AddressBarProps {
  session: SessionRecord;
  tree: RemoteTree;
  actions: PanelActions;
}

/** The current folder's path, and the host's bookmarks. */
export function AddressBar({ session, tree: { current, navigate }, actions }: AddressBarProps) {
  const [draft, setDraft] = useState<{ text: string; typedIn: string } | null>(null);
  if (draft && draft.typedIn !== current) setDraft(null);
  const bookmarkKey = session.hostId || session.hostLabel || "global";
  const bookmarks = useAppStore((state) => state.settings.sftpBookmarks[bookmarkKey] ?? []);
  const bookmarked = bookmarks.includes(current);

  async function submit() {
    if (await navigate(draft?.text.trim() ?? current)) setDraft(null);
  }

  return (
    <>
      <LineForm onSubmit={submit}>
        <TextField
          compact
          mono
          hideLabel
          label="远程路径"
          className="grow"
          value={draft?.text ?? current}
          onChange={(text) => setDraft({ text, typedIn: current })}
        />
        <Button type="submit" size="compact">
          跳转
        </Button>
        <div className="flex">
          <IconButton size="sm" icon={Terminal} label="在终端中 cd 到当前目录" onClick={() => actions.cd(current)} />
          <IconButton
            size="sm"
            icon={Star}
            label={bookmarked ? "取消收藏此远程目录" : "收藏当前远程目录书签"}
            iconClassName={bookmarked ? "fill-warning text-warning" : undefined}
            onClick={() => attempt("操作失败", () => appStore.getState().toggleSftpBookmark(bookmarkKey, current))}
          />
          <IconButton size="sm" icon={Copy} label="复制当前远端路径" onClick={() => actions.copyPath(current)} />
        </div>
      </LineForm>
      {bookmarks.length > 0 && (
        <div className="flex max-h-14 flex-wrap gap-1 overflow-y-auto">
          {bookmarks.map((path) => (
            <Button
              key={path}
              size="sm"
              tone={path === current ? "warning" : undefined}
              title={`跳转至收藏目录 ${path}`}
              className="max-w-35"
              onClick={() => navigate(path)}
            >
              <span className="truncate">★ {path}</span>
            </Button>
          ))}
        </div>
      )}
    </>
  );
}
