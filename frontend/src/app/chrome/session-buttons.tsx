import { ArrowLeftRight, ChevronDown, Plus, Sparkles, Terminal } from "lucide-react";
import { backend, isHarmonyBridge, type LocalShellProfile } from "@/platform";
import { appStore, useTexts } from "@/store";
import { Button, IconButton, openMenu, useLoaded } from "@/ui";

const { openHostModal, openLocalSession, openDemoSession, openSftpTab } = appStore.getState();

let knownShells: LocalShellProfile[] = [];

/** Asked for before the first render, so that the button's menu does not appear a moment after the window. */
export const preloadLocalShells = () =>
  backend.listAvailableLocalShells().then((shells) => {
    knownShells = shells;
  });

function LocalShellButton() {
  const { t } = useTexts();
  const shells = useLoaded(backend.listAvailableLocalShells, knownShells).filter((shell) => shell.available);
  const items = shells.map(({ id, label }) => ({ label, icon: Terminal, onSelect: () => openLocalSession(id, label) }));
  return (
    <div className="flex items-center">
      <Button
        variant="ghost"
        size="sm"
        icon={Terminal}
        title="打开默认本地终端 (PowerShell / Bash)"
        onClick={() => openLocalSession()}
      >
        <span className="max-xl:hidden">{t("nav.localTerminal")}</span>
      </Button>
      {shells.length > 1 && (
        <IconButton
          size="xs"
          icon={ChevronDown}
          label="选择本地终端 Shell 配置 (PowerShell / CMD / WSL / Git Bash)"
          aria-haspopup="menu"
          className="-ml-1.5"
          onClick={({ currentTarget }) => openMenu(currentTarget, items)}
        />
      )}
    </div>
  );
}

/** The ways to start a session. Their labels give way to the tabs in a narrow window. */
export function SessionButtons() {
  return (
    <div className="no-scrollbar flex shrink-0 items-center gap-0.5 overflow-x-auto max-sm:max-w-24">
      <Button
        variant="ghost"
        size="sm"
        icon={Plus}
        title="新建 SSH / Telnet 主机连接 (Alt+N)"
        onClick={() => openHostModal()}
      >
        <span className="max-xl:hidden">新建主机</span>
      </Button>
      {!isHarmonyBridge() && <LocalShellButton />}
      <Button
        variant="ghost"
        size="sm"
        icon={Sparkles}
        title="一键启动交互式演示服务器 (终端 + SFTP + 监控)"
        onClick={() => openDemoSession()}
      >
        Demo
      </Button>
      <Button
        variant="ghost"
        size="sm"
        icon={ArrowLeftRight}
        title="打开 SFTP 双栏文件传输工作区 (Alt+F)"
        onClick={() => openSftpTab()}
      >
        <span className="max-lg:hidden">SFTP 双栏</span>
      </Button>
    </div>
  );
}
