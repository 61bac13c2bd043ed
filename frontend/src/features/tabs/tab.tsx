import { Bell, X } from "lucide-react";
import { type KeyboardEvent, memo, useState } from "react";
import { isComposing } from "@/lib/keyboard";
import { safeColor } from "@/lib/style-values";
import { appStore, isTerminalTab, type TabRecord } from "@/store";
import { Badge, cx, Dot, IconButton, openContextMenu, scrollIntoView } from "@/ui";
import { focusPane } from "../terminal/pane-streams";
import { tabMenu } from "./tab-menu";

const { setActiveTab, closeTab, renameTab } = appStore.getState();

function focusAndSelect(input: HTMLInputElement | null) {
  input?.focus();
  input?.select();
}

function RenameField({ tab, onDone }: { tab: TabRecord; onDone: () => void }) {
  function onKeyDown({ key, nativeEvent, currentTarget }: KeyboardEvent<HTMLInputElement>) {
    if (isComposing(nativeEvent) || (key !== "Enter" && key !== "Escape")) return;
    nativeEvent.preventDefault();
    // Leaving the field is what saves it.
    if (key === "Escape") currentTarget.value = tab.title;
    currentTarget.blur();
    focusPane(tab.activePaneId);
  }
  return (
    <input
      ref={focusAndSelect}
      aria-label="标签名称"
      defaultValue={tab.title}
      spellCheck={false}
      onKeyDown={onKeyDown}
      onBlur={({ target }) => {
        renameTab(tab.id, target.value);
        onDone();
      }}
      className="mx-2 h-5 w-32 min-w-0 rounded border border-accent bg-surface px-1 text-primary outline-none"
    />
  );
}

function TabMarks({ tab, active }: { tab: TabRecord; active: boolean }) {
  return (
    <>
      {!isTerminalTab(tab) && <Badge tone="accent">SFTP</Badge>}
      {tab.protocol === "telnet" && <Badge tone="warning">TEL</Badge>}
      {tab.protocol === "serial" && <Badge tone="violet">SER</Badge>}
      {tab.hasBell && !active && (
        <span title="后台终端收到响铃 (BEL)" className="text-warning">
          <Bell size={12} />
        </span>
      )}
      {tab.broadcastMode && (
        <Badge tone="warning" title="多窗格广播输入已开启">
          ALL
        </Badge>
      )}
    </>
  );
}

export const Tab = memo(({ tab, active }: { tab: TabRecord; active: boolean }) => {
  const [renaming, setRenaming] = useState(false);

  return (
    <div
      ref={active ? scrollIntoView : undefined}
      className={cx(
        "group relative flex h-8 min-w-27.5 max-w-50 items-center rounded-t-lg border border-b-0 pr-1",
        active ? "bg-void font-medium" : "border-transparent text-secondary hover:bg-hover/60 hover:text-primary",
      )}
    >
      {active && (
        <span
          style={{ backgroundColor: safeColor(tab.colorTag) }}
          className="absolute inset-x-2 -top-px h-0.5 rounded-full"
        />
      )}
      {renaming ? (
        <RenameField tab={tab} onDone={() => setRenaming(false)} />
      ) : (
        <button
          type="button"
          role="tab"
          aria-selected={active}
          title={tab.title}
          onClick={() => (active ? focusPane(tab.activePaneId) : setActiveTab(tab.id))}
          onContextMenu={(event) =>
            openContextMenu(
              event,
              tabMenu(tab, () => setRenaming(true)),
            )
          }
          className="flex min-w-0 grow items-center gap-1.5 self-stretch pr-1 pl-2.5"
        >
          <Dot color={tab.colorTag} />
          <span className="truncate">{tab.title}</span>
          <TabMarks tab={tab} active={active} />
        </button>
      )}
      <IconButton
        size="xs"
        icon={X}
        label="关闭标签页"
        className="opacity-50 focus-visible:opacity-100 group-hover:opacity-100"
        onClick={() => closeTab(tab.id)}
      />
    </div>
  );
});
