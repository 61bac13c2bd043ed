import { Radio } from "lucide-react";
import { memo } from "react";
import { WelcomeScreen } from "@/features/welcome/welcome-screen";
import { appStore, findPaneLeaf, isTerminalTab, selectActiveTab, type TabRecord, useStoreFields } from "@/store";
import { keepFocus } from "@/ui";
import { Screen } from "./screen";

function BroadcastBanner({ tabId }: { tabId: string }) {
  return (
    <div className="flex h-6.5 shrink-0 items-center gap-2 border-warning/30 border-b bg-warning/10 px-3 text-2xs text-warning">
      <Radio size={13} className="shrink-0" />
      <span className="grow truncate">
        集群广播输入已激活：当前键入内容和命令片段将同步发送至本标签页内所有分屏终端
      </span>
      <button
        type="button"
        className="shrink-0 font-medium underline"
        onMouseDown={keepFocus}
        onClick={() => appStore.getState().toggleBroadcastMode(tabId)}
      >
        关闭广播
      </button>
    </div>
  );
}

/** A hidden tab stays mounted, so that switching to it costs nothing. */
const TabView = memo(({ tab, shown }: { tab: TabRecord; shown: boolean }) => (
  <div role="tabpanel" aria-label={tab.title} hidden={!shown} className="absolute inset-0 flex flex-col">
    {isTerminalTab(tab) ? (
      <Screen name="SplitView" tab={tab} node={findPaneLeaf(tab.root, tab.maximizedPaneId) ?? tab.root} shown={shown} />
    ) : (
      <Screen name="SftpWorkspace" tab={tab} />
    )}
  </div>
));

export function WorkspaceArea() {
  const state = useStoreFields("tabs", "activeTabId");
  const active = selectActiveTab(state);
  if (state.tabs.length === 0) return <WelcomeScreen />;
  return (
    <>
      {active?.broadcastMode && <BroadcastBanner tabId={active.id} />}
      <div className="relative isolate min-h-0 grow">
        {state.tabs.map((tab) => (
          <TabView key={tab.id} tab={tab} shown={tab === active} />
        ))}
      </div>
    </>
  );
}
