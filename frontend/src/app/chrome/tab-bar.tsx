import { Info, Keyboard, PanelLeft, Search, Settings, SunMoon } from "lucide-react";
import { TabStrip } from "@/features/tabs/tab-strip";
import { isApplePlatform } from "@/platform";
import { product } from "@/product";
import { appStore, useAppStore, useTexts } from "@/store";
import { IconButton, Kbd } from "@/ui";
import { SessionButtons } from "./session-buttons";
import { TitleBar } from "./title-bar";

interface TabBarProps {
  drawerOpen: boolean;
  /** Given in the compact layout only. */
  onToggleDrawer?: () => void;
}

/** The main window's title bar, with its row of tabs. */
export function TabBar({ drawerOpen, onToggleDrawer }: TabBarProps) {
  const { t } = useTexts();
  const theme = useAppStore((state) => state.settings.theme);
  const actions = appStore.getState();
  const modifier = isApplePlatform() ? "⌘" : "Ctrl+";
  return (
    <TitleBar closeLabel="关闭">
      {onToggleDrawer && (
        <IconButton
          icon={PanelLeft}
          label="展开 / 收起左侧边栏"
          pressed={drawerOpen}
          aria-expanded={drawerOpen}
          onClick={onToggleDrawer}
        />
      )}
      <div className="pointer-events-none flex shrink-0 items-center gap-2 pr-2 pl-1.25 max-sm:hidden">
        <img src="./favicon.svg" alt="" className="size-5" />
        <span className="font-semibold text-[13px] tracking-tight">{product.name}</span>
      </div>
      <button
        type="button"
        title={`快速连接 / 命令面板 (${modifier}K)`}
        onClick={() => actions.setCommandPaletteOpen(true)}
        className="mr-1 flex h-6.5 shrink-0 items-center gap-1.5 rounded-md border bg-void pr-1 pl-2 max-sm:pr-2 text-2xs text-muted transition-colors hover:border-strong hover:text-primary"
      >
        <Search size={12} />
        <span className="max-sm:hidden">{t("title.quickSearch")}</span>
        <span className="max-sm:hidden">
          <Kbd>{modifier}K</Kbd>
        </span>
      </button>
      <TabStrip />
      <SessionButtons />
      <div className="ml-1 flex shrink-0 items-center gap-0.5 border-l pl-1.5">
        <IconButton
          icon={Keyboard}
          className="max-sm:hidden"
          label={`${t("nav.shortcuts")} (${modifier}/)`}
          onClick={() => actions.setShortcutsOpen(true)}
        />
        <IconButton icon={SunMoon} label={`Theme (${theme})`} onClick={actions.cycleUiTheme} />
        <IconButton icon={Info} label={t("nav.about")} onClick={() => actions.setAboutOpen(true)} />
        <IconButton icon={Settings} label={t("nav.settings")} onClick={() => actions.setSettingsOpen(true)} />
      </div>
    </TitleBar>
  );
}
