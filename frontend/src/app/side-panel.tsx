import { useAppStore, useStoreFields } from "@/store";
import { Gutter } from "@/ui";
import { Screen } from "./screen";

const railWidth = 46;

function SideContent() {
  const view = useAppStore((state) => state.sidebarView);
  if (view === "hosts") return <Screen name="HostInventoryPanel" />;
  if (view === "tunnels") return <Screen name="TunnelsPanel" />;
  return <Screen name="SftpSidePanel" dualMode={view === "dual_sftp"} />;
}

/** One element for all renders, so that dragging the gutter does not render the panel's content again. */
const content = <SideContent />;

export function SidePanel() {
  const { sidebarWidth, setSidebarWidth } = useStoreFields("sidebarWidth", "setSidebarWidth");
  return (
    <>
      <aside style={{ width: sidebarWidth }} className="flex shrink-0 flex-col overflow-hidden bg-surface">
        {content}
      </aside>
      <Gutter direction="horizontal" onDrag={({ clientX }) => setSidebarWidth(clientX - railWidth)} />
    </>
  );
}

/** The side panel of a narrow window, lying over the workspace. */
export function SideDrawer({ onClose }: { onClose: () => void }) {
  const sidebarWidth = useAppStore((state) => state.sidebarWidth);
  return (
    <div style={{ left: railWidth }} className="absolute inset-y-0 right-0 z-30 flex">
      <aside
        style={{ width: `min(${sidebarWidth}px, max(260px, 100vw - 56px))` }}
        className="flex shrink-0 flex-col overflow-hidden border-r bg-surface shadow-popover"
      >
        {content}
      </aside>
      <button
        type="button"
        aria-label="收起左侧边栏"
        className="grow bg-black/35 backdrop-blur-[1px]"
        onClick={onClose}
      />
    </div>
  );
}
