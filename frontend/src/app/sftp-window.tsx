import { HardDrive, Settings, SunMoon } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { backend } from "@/platform";
import { product } from "@/product";
import { appStore, makeSftpTab, type SessionRecord, shownSftpSession, type TabRecord, useAppStore } from "@/store";
import { IconButton, useSubscription } from "@/ui";
import { StatusBar } from "./chrome/status-bar";
import { TitleBar } from "./chrome/title-bar";
import { Dialogs, sftpWindowDialogs } from "./dialogs";
import { Screen } from "./screen";
import { useBackGesture } from "./use-back-gesture";

const { syncActiveBackendSessions, cycleUiTheme, setSettingsOpen } = appStore.getState();

/** The window's one tab, which is in no list of tabs. */
function standaloneTab(sessionId: string, session: SessionRecord | undefined): TabRecord {
  const identity = { id: "sftp-standalone", paneId: "sftp-standalone-pane", kind: session?.kind ?? "ssh" };
  const tab = makeSftpTab(sessionId, session, identity);
  return session ? tab : { ...tab, title: "SFTP · 独立文件传输" };
}

/** The detached SFTP window. It opens no sessions itself, and learns of the main window's from the back end. */
export function SftpWindow({ initialSessionId }: { initialSessionId: string }) {
  const [sessionId, setSessionId] = useState(initialSessionId);
  const session = useAppStore((state) => state.sessions[sessionId]);
  const shownId = useAppStore((state) => shownSftpSession(state, sessionId)?.sessionId ?? "");
  const theme = useAppStore((state) => state.settings.theme);
  const tab = useMemo(() => standaloneTab(sessionId, session), [sessionId, session]);
  useBackGesture();

  useSubscription(backend.subscribeSftpSelectSession, (selected: string) => {
    if (selected) setSessionId(selected);
    void syncActiveBackendSessions();
  });
  useEffect(() => {
    void syncActiveBackendSessions();
    window.addEventListener("focus", syncActiveBackendSessions);
    return () => window.removeEventListener("focus", syncActiveBackendSessions);
  }, []);

  return (
    <>
      <TitleBar closeLabel="关闭独立窗口">
        <div className="pointer-events-none flex min-w-0 grow items-center gap-2 pl-1">
          <HardDrive size={16} className="shrink-0 text-accent" />
          <h1 className="shrink-0 font-semibold text-[13px]">{product.name} SFTP</h1>
          <span className="truncate text-2xs text-muted">独立双栏文件传输工作区</span>
        </div>
        <IconButton icon={SunMoon} label={`切换界面主题 (当前: ${theme})`} onClick={cycleUiTheme} />
        <IconButton icon={Settings} label="全局设置与备份迁移" onClick={() => setSettingsOpen(true)} />
      </TitleBar>
      <main className="flex min-h-0 grow flex-col">
        <Screen name="SftpWorkspace" tab={tab} standalone onSwitchStandaloneSession={setSessionId} />
      </main>
      <StatusBar standaloneSessionId={shownId} />
      <Dialogs names={sftpWindowDialogs} />
    </>
  );
}
