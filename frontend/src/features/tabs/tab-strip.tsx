import { useStoreFields } from "@/store";
import { scrollSideways } from "@/ui";
import { Tab } from "./tab";

export function TabStrip() {
  const { tabs, activeTabId } = useStoreFields("tabs", "activeTabId");
  return (
    <div
      role="tablist"
      aria-label="会话标签"
      data-drag-region
      onWheel={scrollSideways}
      className="no-scrollbar -mb-px flex min-w-0 grow basis-0 items-end gap-0.5 self-stretch overflow-x-auto pr-6"
    >
      {tabs.map((tab) => (
        <Tab key={tab.id} tab={tab} active={tab.id === activeTabId} />
      ))}
    </div>
  );
}
