import { Highlighter, Keyboard, Lock, LockOpen, Maximize2, Minimize2, Terminal, Zap } from "lucide-react";
import { appStore, isTerminalTab, selectActiveTab, useAppStore, useStoreFields, useTexts } from "@/store";
import { StatusToggle } from "./status-toggle";

interface WorkspaceTogglesProps {
  virtualKeysOpen: boolean;
  onToggleVirtualKeys: () => void;
}

const settingToggles = [
  { setting: "quickCommandBarOpen", text: "status.quickBar", icon: Zap, tone: "warning", labelFrom: "sm" },
  { setting: "composeBarOpen", text: "status.composeBar", icon: Terminal, tone: "accent", labelFrom: "sm" },
  { setting: "highlightEnabled", text: "status.highlight", icon: Highlighter, tone: "success", labelFrom: "md" },
] as const;

/** The status bar's switches that only the main window has. */
export function WorkspaceToggles({ virtualKeysOpen, onToggleVirtualKeys }: WorkspaceTogglesProps) {
  const { t } = useTexts();
  const { settings, zenMode } = useStoreFields("settings", "zenMode");
  const { toggleSetting, togglePaneLock, toggleZenMode } = appStore.getState();
  const pane = useAppStore((state) => {
    const tab = selectActiveTab(state);
    return tab && isTerminalTab(tab) ? { locked: Boolean(state.lockedPanes[tab.activePaneId]) } : null;
  });
  return (
    <>
      {settingToggles.map(({ setting, text, ...looks }) => (
        <StatusToggle
          {...looks}
          key={setting}
          label={t(text)}
          title={t(`${text}Tip`)}
          on={settings[setting]}
          onClick={() => toggleSetting(setting)}
        />
      ))}
      {pane && (
        <>
          <StatusToggle
            icon={Keyboard}
            label={t("status.virtualKeys")}
            labelFrom="md"
            title={t("status.virtualKeysTip")}
            on={virtualKeysOpen}
            tone="accent"
            onClick={onToggleVirtualKeys}
          />
          <StatusToggle
            icon={pane.locked ? Lock : LockOpen}
            label={t(pane.locked ? "status.locked" : "status.unlocked")}
            labelFrom="md"
            title={t("status.lockTip")}
            on={pane.locked}
            tone="danger"
            onClick={togglePaneLock}
          />
        </>
      )}
      <StatusToggle
        icon={zenMode ? Minimize2 : Maximize2}
        label={t(zenMode ? "status.exitZen" : "status.zen")}
        labelFrom="md"
        title={t("status.zenTip")}
        on={zenMode}
        tone="violet"
        onClick={toggleZenMode}
      />
    </>
  );
}
