import { Pencil, Play, Radio, Star, Trash2 } from "lucide-react";
import { revealHidden } from "@/lib/hidden-characters";
import type { Snippet } from "@/platform";
import { appStore } from "@/store";
import { attempt, Button, IconButton, keepFocus, VisibleText } from "@/ui";
import { askForVariables, reportSending } from "./run-snippet";

function run(snippet: Snippet, broadcast: boolean) {
  if (askForVariables(snippet, broadcast ? "tab" : "pane")) return;
  const sending = appStore.getState().sendCommandToActive(snippet.command, snippet.autoEnter, broadcast);
  void reportSending(sending, `已发送「${snippet.title}」${broadcast ? " (广播)" : ""}`);
}

export const FavoriteStar = () => <Star size={11} className="shrink-0 fill-warning text-warning" />;

interface SnippetCardProps {
  snippet: Snippet;
  confirmingDelete: boolean;
  setConfirmingDelete: (confirming: boolean) => void;
}

export function SnippetCard({ snippet, confirmingDelete, setConfirmingDelete }: SnippetCardProps) {
  const { openSnippetModal, removeSnippet } = appStore.getState();

  function remove() {
    setConfirmingDelete(false);
    void attempt("删除失败", () => removeSnippet(snippet.id));
  }

  return (
    <li
      onMouseDown={keepFocus}
      className="group space-y-1.5 rounded-lg border bg-elevated p-2 transition-colors hover:border-strong"
    >
      <div className="flex items-start gap-0.5">
        <div className="min-w-0 grow px-0.5">
          <h3 className="flex items-center gap-1 font-medium">
            {snippet.favorite && <FavoriteStar />}
            <span title={revealHidden(snippet.title)} className="truncate">
              <VisibleText text={snippet.title} />
            </span>
          </h3>
          {snippet.description && (
            <p title={snippet.description} className="truncate text-2xs text-muted">
              {snippet.description}
            </p>
          )}
        </div>
        <Button size="sm" tone="success" icon={Play} title="一键发送到当前终端" onClick={() => run(snippet, false)}>
          执行
        </Button>
        <IconButton
          size="sm"
          icon={Radio}
          tone="warning"
          label="广播发送到所有分屏"
          onClick={() => run(snippet, true)}
        />
      </div>
      {/* Whole, as it will run: a long run of blanks must not push the rest of it out of sight. */}
      <div className="flex min-h-6 items-start gap-1 rounded-md bg-void pl-2">
        <code className="min-w-0 grow whitespace-pre-wrap break-all py-1 pr-1 font-mono-code text-2xs text-secondary">
          <VisibleText text={snippet.command} />
        </code>
        {confirmingDelete ? (
          <div className="flex h-6 shrink-0 items-center gap-1">
            <Button size="sm" variant="danger" onClick={remove}>
              确认
            </Button>
            <Button size="sm" onClick={() => setConfirmingDelete(false)}>
              取消
            </Button>
          </div>
        ) : (
          <div className="flex h-6 w-0 shrink-0 items-center overflow-hidden pointer-coarse:w-auto focus-within:w-auto group-hover:w-auto">
            <IconButton size="xs" icon={Pencil} label="编辑片段" onClick={() => openSnippetModal(snippet)} />
            <IconButton
              size="xs"
              icon={Trash2}
              tone="danger"
              label="删除片段"
              onClick={() => setConfirmingDelete(true)}
            />
          </div>
        )}
      </div>
    </li>
  );
}
