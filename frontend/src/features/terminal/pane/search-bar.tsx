import { ChevronDown, ChevronUp, Search, X } from "lucide-react";
import { type KeyboardEvent, useLayoutEffect } from "react";
import { isComposing } from "@/lib/keyboard";
import { cx, IconButton, keepFocus } from "@/ui";
import type { PaneSearch } from "./use-pane-search";

const switches = [
  { option: "caseSensitive", sign: "Aa", title: "区分大小写 (Case Sensitive)" },
  { option: "wholeWord", sign: "\\b", title: "全词匹配 (Whole Word)" },
  { option: "regex", sign: ".*", title: "正则表达式 (Regex)" },
] as const;

export function SearchBar({ search }: { search: PaneSearch }) {
  const { query, result, field, find, change, hide } = search;
  useLayoutEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, [field]);

  function onKeyDown(event: KeyboardEvent) {
    if (isComposing(event.nativeEvent)) return;
    if (event.key === "Enter") find(event.shiftKey ? "findPrevious" : "findNext");
    else if (event.key === "Escape") hide();
    else return;
    // The rest of the key stroke would go to the terminal once that has the focus.
    event.preventDefault();
  }

  return (
    <search
      onMouseDown={keepFocus}
      className="flex h-7.5 shrink-0 items-center gap-0.5 border-b bg-elevated pr-1 pl-2.5"
    >
      <Search size={12} className="shrink-0 text-muted" />
      <input
        ref={field}
        aria-label="搜索终端输出"
        placeholder={query.regex ? "正则查找 (Enter 下一个)..." : "查找关键词 (Enter 下一个)..."}
        spellCheck={false}
        value={query.text}
        onChange={({ target }) => change({ text: target.value })}
        onKeyDown={onKeyDown}
        className="min-w-0 grow px-1.5 font-mono-code outline-none placeholder:text-muted"
      />
      {query.text && result && (
        <output className={cx("px-1.5 font-mono-code text-2xs", result.resultCount ? "text-secondary" : "text-danger")}>
          {result.resultCount && Math.max(0, result.resultIndex) + 1}/{result.resultCount}
        </output>
      )}
      {switches.map(({ option, sign, title }) => (
        <button
          key={option}
          type="button"
          title={title}
          aria-pressed={query[option]}
          onClick={() => change({ [option]: !query[option] })}
          className="h-5 shrink-0 rounded px-1 font-mono-code text-2xs text-secondary hover:bg-hover aria-pressed:bg-accent-soft aria-pressed:text-accent"
        >
          {sign}
        </button>
      ))}
      <IconButton size="xs" icon={ChevronUp} label="上一个匹配 (Shift+Enter)" onClick={() => find("findPrevious")} />
      <IconButton size="xs" icon={ChevronDown} label="下一个匹配 (Enter)" onClick={() => find("findNext")} />
      <IconButton size="xs" icon={X} label="关闭搜索" onClick={hide} />
    </search>
  );
}
