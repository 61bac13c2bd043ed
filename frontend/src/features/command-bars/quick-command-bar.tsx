import { Plus, X, Zap } from "lucide-react";
import { useState } from "react";
import { revealHidden } from "@/lib/hidden-characters";
import type { Snippet } from "@/platform";
import { appStore, isTerminalTab, useAppStore } from "@/store";
import { Button, IconButton, keepFocus, SelectField, scrollSideways, VisibleText } from "@/ui";
import { askForVariables, reportSending } from "../snippets/run-snippet";
import { FavoriteStar } from "../snippets/snippet-card";
import { allCategories, categoriesOf, favoritesCategory, filterSnippets } from "../snippets/snippet-model";

const { sendCommandToScope, openSnippetModal, changeSettings } = appStore.getState();

function Chip({ snippet, scope }: { snippet: Snippet; scope: "pane" | "all" }) {
  function run() {
    if (askForVariables(snippet, scope)) return;
    const success = `已快捷发送「${snippet.title}」${scope === "all" ? " (全部会话)" : ""}`;
    void reportSending(sendCommandToScope(snippet.command, scope, snippet.autoEnter), success);
  }
  return (
    <button
      type="button"
      title={[revealHidden(snippet.command), snippet.description && revealHidden(snippet.description)]
        .filter(Boolean)
        .join("\n")}
      onClick={run}
      className="flex h-5.5 shrink-0 items-center gap-1 rounded-md border bg-elevated px-2 text-2xs transition-colors hover:border-accent hover:text-accent"
    >
      {snippet.favorite && <FavoriteStar />}
      <span className="max-w-35 truncate">
        <VisibleText text={snippet.title} />
      </span>
    </button>
  );
}

/** A strip of snippets that run with one click. */
export function QuickCommandBar() {
  const { open, snippets, tabCount } = useAppStore((state) => ({
    open: state.settings.quickCommandBarOpen,
    snippets: state.snippets,
    tabCount: state.tabs.filter(isTerminalTab).length,
  }));
  const [category, setCategory] = useState(favoritesCategory);
  const [scope, setScope] = useState<"pane" | "all">("pane");
  if (!open) return null;

  const chips = filterSnippets(snippets, category);
  const categories = [favoritesCategory, allCategories, ...categoriesOf(snippets)];
  return (
    <section
      aria-label="快捷命令栏"
      onMouseDown={keepFocus}
      className="flex h-8 shrink-0 items-center gap-1.5 border-t bg-surface pr-2 pl-3"
    >
      <Zap size={13} className="shrink-0 text-warning" />
      <SelectField
        compact
        hideLabel
        label="筛选快捷命令分类"
        title="筛选快捷命令分类"
        className="w-23 shrink-0 [&_select]:border-transparent [&_select]:bg-surface [&_select]:pl-0.5 [&_select]:text-2xs"
        value={category}
        onChange={setCategory}
        options={categories.map((value) => ({ value, label: value === allCategories ? "全部分类" : value }))}
      />
      <div onWheel={scrollSideways} className="no-scrollbar flex min-w-0 grow items-center gap-1 overflow-x-auto">
        {chips.length === 0 && (
          <span className="truncate text-2xs text-muted">当前分类暂无快捷命令，点击右侧 + 添加</span>
        )}
        {chips.map((snippet) => (
          <Chip key={snippet.id} snippet={snippet} scope={scope} />
        ))}
      </div>
      <div className="flex shrink-0 items-center border-l pl-1.5">
        <Button variant="ghost" size="sm" pressed={scope === "pane"} onClick={() => setScope("pane")}>
          当前
        </Button>
        <Button
          variant="ghost"
          size="sm"
          tone="warning"
          title={`全部终端会话 (${tabCount})`}
          pressed={scope === "all"}
          onClick={() => setScope("all")}
        >
          全部
        </Button>
        <IconButton size="sm" icon={Plus} label="新增快捷命令" onClick={() => openSnippetModal()} />
        <IconButton
          size="sm"
          icon={X}
          label="收起快捷命令栏 (Alt+Q)"
          onClick={() => changeSettings({ quickCommandBarOpen: false })}
        />
      </div>
    </section>
  );
}
