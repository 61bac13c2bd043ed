import { useEffect, useState } from "react";
import { ComposeBar } from "@/features/command-bars/compose-bar";
import { QuickCommandBar } from "@/features/command-bars/quick-command-bar";
import { VirtualKeyBar } from "@/features/command-bars/virtual-key-bar";
import { serveTerminalCommands } from "@/features/sftp/terminal-commands";
import { SnippetsPanel } from "@/features/snippets/snippets-panel";
import { backend, isHarmonyMobileDevice } from "@/platform";
import { isTerminalTab, type SidebarView, selectActiveTab, supportsSftp, useAppStore, useStoreFields } from "@/store";
import { SideRail } from "./chrome/side-rail";
import { StatusBar } from "./chrome/status-bar";
import { TabBar } from "./chrome/tab-bar";
import { WorkspaceToggles } from "./chrome/workspace-toggles";
import { Dialogs, mainWindowDialogs } from "./dialogs";
import { Screen } from "./screen";
import { SideDrawer, SidePanel } from "./side-panel";
import { useBackGesture } from "./use-back-gesture";
import { useSideDrawer } from "./use-side-drawer";
import { WorkspaceArea } from "./workspace-area";

const isTouchDevice = () => isHarmonyMobileDevice() || Boolean(window.matchMedia?.("(pointer: coarse)").matches);

export function MainWindow() {
  const { zenMode, sidebarView, setSidebarView } = useStoreFields("zenMode", "sidebarView", "setSidebarView");
  const sftpTabShown = useAppStore((state) => {
    const tab = selectActiveTab(state);
    return tab !== undefined && !isTerminalTab(tab);
  });
  // Neither is fetched before it has something to show.
  const telemetryShown = useAppStore((state) => {
    const session = state.sessions[selectActiveTab(state)?.primarySessionId ?? ""];
    return session !== undefined && supportsSftp(session);
  });
  const aiOpen = useAppStore((state) => state.aiOpen);
  const [virtualKeysOpen, setVirtualKeysOpen] = useState(isTouchDevice);
  const drawer = useSideDrawer();
  useBackGesture(drawer.open ? drawer.toggle : undefined);
  useEffect(serveTerminalCommands, []);
  useEffect(() => {
    if (!zenMode) return;
    void backend.setWindowFullscreen(true).catch(() => {});
    return () => void backend.setWindowFullscreen(false).catch(() => {});
  }, [zenMode]);

  function selectSidebar(view: SidebarView) {
    if (view !== sidebarView) setSidebarView(view);
    else if (drawer.compact) drawer.toggle();
  }

  return (
    <>
      <TabBar drawerOpen={drawer.open} onToggleDrawer={drawer.compact ? drawer.toggle : undefined} />
      <div className="relative flex min-h-0 grow">
        {!zenMode && <SideRail onSelectSidebar={selectSidebar} />}
        {!zenMode && !drawer.compact && <SidePanel />}
        {!zenMode && drawer.open && <SideDrawer onClose={drawer.toggle} />}
        <main className="flex min-w-0 grow basis-0 flex-col overflow-x-clip">
          <WorkspaceArea />
          {!zenMode && !sftpTabShown && <QuickCommandBar />}
          {!zenMode && !sftpTabShown && <ComposeBar />}
          {!zenMode && telemetryShown && <Screen name="TelemetryDashboard" />}
        </main>
        {!zenMode && <SnippetsPanel />}
        {!zenMode && aiOpen && <Screen name="AiPanel" />}
      </div>
      {virtualKeysOpen && <VirtualKeyBar onClose={() => setVirtualKeysOpen(false)} />}
      <StatusBar>
        <WorkspaceToggles
          virtualKeysOpen={virtualKeysOpen}
          onToggleVirtualKeys={() => setVirtualKeysOpen(!virtualKeysOpen)}
        />
      </StatusBar>
      <Dialogs names={mainWindowDialogs} />
    </>
  );
}
