import { Search, X } from "lucide-react";
import { type KeyboardEvent, useState } from "react";
import { isComposing } from "@/lib/keyboard";
import { appStore, useAppStore } from "@/store";
import { Badge, cx, IconButton, Overlay, scrollIntoView, toneText } from "@/ui";
import { findPaletteEntries, type PaletteEntry } from "./palette-entries";

const close = () => appStore.getState().setCommandPaletteOpen(false);

function runEntry(entry: PaletteEntry) {
  close();
  entry.run(appStore.getState());
}

function Row({ entry, highlighted, onPoint }: { entry: PaletteEntry; highlighted: boolean; onPoint: () => void }) {
  return (
    <button
      id={entry.id}
      ref={highlighted ? scrollIntoView : undefined}
      type="button"
      role="option"
      tabIndex={-1}
      aria-selected={highlighted}
      onMouseMove={onPoint}
      onClick={() => runEntry(entry)}
      className="flex w-full scroll-my-1.5 items-center gap-3 rounded-lg px-2.5 py-1.5 text-left ring-accent/40 ring-inset aria-selected:bg-accent-soft aria-selected:ring-1"
    >
      <entry.icon size={16} className={cx("shrink-0", toneText[entry.tone])} />
      <span className="min-w-0 grow">
        <span className="block truncate font-medium">{entry.title}</span>
        <span className="block truncate font-mono-code text-2xs text-muted">{entry.subtitle}</span>
      </span>
      <Badge className="font-mono-code">{entry.kind}</Badge>
    </button>
  );
}

export function CommandPalette() {
  const sources = useAppStore(({ hosts, snippets, settings }) => ({
    hosts,
    snippets,
    workspaces: settings.workspaces,
  }));
  const [query, setQuery] = useState("");
  const [pointedAt, pointAt] = useState(0);
  const entries = findPaletteEntries(query, sources);
  const highlighted = Math.min(pointedAt, entries.length - 1);

  function onKeyDown(event: KeyboardEvent) {
    if (isComposing(event.nativeEvent) || entries.length === 0) return;
    if (event.key === "ArrowDown") pointAt((highlighted + 1) % entries.length);
    else if (event.key === "ArrowUp") pointAt((highlighted + entries.length - 1) % entries.length);
    else if (event.key === "Enter") runEntry(entries[highlighted]);
    else return;
    event.preventDefault();
  }

  return (
    <Overlay
      label="命令面板"
      onClose={close}
      backdropClassName="items-start bg-black/60 pt-[12vh]"
      className="max-w-145"
    >
      <div className="flex h-11 shrink-0 items-center gap-3 border-b pr-2 pl-4">
        <Search size={16} className="shrink-0 text-muted" />
        <input
          data-autofocus
          role="combobox"
          aria-label="搜索"
          aria-expanded
          aria-controls="palette-entries"
          aria-activedescendant={entries[highlighted]?.id}
          placeholder="搜索 SSH 主机、命令片段或快捷操作..."
          spellCheck={false}
          value={query}
          onChange={({ target }) => {
            setQuery(target.value);
            pointAt(0);
          }}
          onKeyDown={onKeyDown}
          className="min-w-0 grow text-[13px] outline-none placeholder:text-muted"
        />
        <IconButton icon={X} label="关闭" onClick={close} />
      </div>
      <div id="palette-entries" role="listbox" className="max-h-90 overflow-y-auto p-1.5">
        {entries.length === 0 && <p className="py-8 text-center text-muted">无匹配项</p>}
        {entries.map((entry, index) => (
          <Row key={entry.id} entry={entry} highlighted={index === highlighted} onPoint={() => pointAt(index)} />
        ))}
      </div>
    </Overlay>
  );
}
