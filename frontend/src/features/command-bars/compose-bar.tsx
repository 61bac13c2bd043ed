import { BookmarkPlus, SendHorizontal, Terminal, TriangleAlert, X } from "lucide-react";
import { useEffect, useEffectEvent, useRef, useState } from "react";
import { toast } from "sonner";
import {
  type AppState,
  appStore,
  isTerminalTab,
  type SendScope,
  selectActiveTab,
  terminalLeaves,
  useAppStore,
} from "@/store";
import { Badge, Button, cx, IconButton, keepFocus, Segmented } from "@/ui";
import { snippetDraft } from "../snippets/snippet-model";
import { CompletionList } from "./completion-list";
import { HistoryButton } from "./history-button";
import { useComposer } from "./use-composer";

const { openSnippetModal, clearComposeDraft, changeSettings } = appStore.getState();

function selectBarState(state: AppState) {
  const tab = selectActiveTab(state);
  return {
    open: state.settings.composeBarOpen,
    handedOver: state.composeDraft,
    paneCount: tab ? terminalLeaves(tab).length : 0,
    tabCount: state.tabs.filter(isTerminalTab).length,
  };
}

function saveAsSnippet(command: string) {
  const fields = { description: "来自命令行编排栏 (Compose Bar)", tags: ["compose"], favorite: true };
  if (command) openSnippetModal(snippetDraft(command, fields));
  else toast.info("请先在输入框中填写要保存的命令");
}

function SendButtons({
  composer,
  toAll,
  tabCount,
}: {
  composer: ReturnType<typeof useComposer>;
  toAll: boolean;
  tabCount: number;
}) {
  if (composer.confirming) {
    return (
      <>
        <Button variant="danger" icon={TriangleAlert} onClick={() => composer.send(true)}>
          确认广播高危命令至 {tabCount} 个会话
        </Button>
        <Button onClick={composer.withdraw}>取消</Button>
      </>
    );
  }
  return (
    <Button
      variant="primary"
      tone={toAll ? "warning" : undefined}
      icon={SendHorizontal}
      title="发送命令 (Ctrl+Enter)"
      disabled={!composer.text.trim()}
      onMouseDown={keepFocus}
      onClick={() => composer.send()}
    >
      发送
    </Button>
  );
}

/** A small editor for commands that go to one pane, one tab or every session. */
export function ComposeBar() {
  const { open, handedOver, paneCount, tabCount } = useAppStore(selectBarState);
  const [scope, setScope] = useState<SendScope>("pane");
  const composer = useComposer(scope);
  const editor = useRef<HTMLTextAreaElement>(null);
  const toAll = scope === "all";

  function take(command: string) {
    composer.fill(command);
    requestAnimationFrame(() => editor.current?.focus());
  }

  const takeHandedOver = useEffectEvent(take);
  useEffect(() => {
    if (!handedOver || !open) return;
    takeHandedOver(handedOver.text);
    clearComposeDraft();
  }, [handedOver, open]);

  if (!open) return null;
  return (
    <section
      aria-label="编排栏"
      data-toasts-keep-off
      className="shrink-0 space-y-1.5 border-t bg-surface px-2 pt-1.5 pb-2"
    >
      <div className="flex flex-wrap items-center gap-x-2 whitespace-nowrap">
        <span className="flex items-center gap-1.5 pl-1 font-semibold text-2xs">
          <Terminal size={13} className="text-accent" />
          编排栏
        </span>
        <Segmented
          compact
          label="发送范围"
          value={scope}
          onChange={setScope}
          options={[
            { value: "pane", label: "当前窗格" },
            { value: "tab", label: paneCount > 1 ? `当前标签分屏 (${paneCount})` : "当前标签分屏" },
            { value: "all", label: `全部会话 (${tabCount})` },
          ]}
        />
        {toAll && <Badge tone="warning">全局广播警告</Badge>}
        <span className="w-0 grow truncate text-right text-2xs text-muted max-xl:invisible">
          Enter 发送 · Shift+Enter 换行 · ↑↓ 历史
        </span>
        <div className="flex items-center">
          <HistoryButton onChoose={take} />
          <Button
            variant="ghost"
            size="sm"
            icon={BookmarkPlus}
            title="将当前命令保存为命令片段"
            onClick={() => saveAsSnippet(composer.text.trim())}
          >
            存为片段
          </Button>
          <IconButton
            size="sm"
            icon={X}
            label="收起编排栏 (Alt+C)"
            onClick={() => changeSettings({ composeBarOpen: false })}
          />
        </div>
      </div>
      <div className="flex items-end gap-2">
        <div className="group relative flex min-w-0 grow">
          {composer.completions.length > 0 && (
            <CompletionList entries={composer.completions} highlighted={composer.highlighted} onChoose={take} />
          )}
          <textarea
            ref={editor}
            aria-label="待发送的命令"
            spellCheck={false}
            rows={Math.min(4, composer.text.split("\n").length)}
            placeholder={
              toAll
                ? "输入要同时发送到全部会话的命令 (Ctrl+Enter 多行发送)..."
                : "输入待编排或批量下发的终端命令 (Enter 发送，Shift+Enter 换行)..."
            }
            value={composer.text}
            onChange={({ target }) => composer.type(target.value)}
            onKeyDown={composer.onKeyDown}
            className={cx(
              "w-full resize-none rounded-md border px-2.5 py-1.5 font-mono-code leading-4.5 outline-none transition-colors placeholder:truncate placeholder:text-muted/80",
              toAll
                ? "border-warning/60 bg-warning/5 focus:border-warning"
                : "border-strong bg-elevated focus:border-accent",
            )}
          />
        </div>
        <SendButtons composer={composer} toAll={toAll} tabCount={tabCount} />
      </div>
    </section>
  );
}
