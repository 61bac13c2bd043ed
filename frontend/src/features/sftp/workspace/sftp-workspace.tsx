import { type ReactNode, useRef, useState } from "react";
import { clamp } from "@/lib/numbers";
import { appStore, type SessionRecord, shownSftpSession, type TabRecord, useAppStore } from "@/store";
import { Gutter, Notice } from "@/ui";
import { isLineSession, NoSession } from "../no-session";
import { LocalPane } from "./local-pane";
import { RemotePane } from "./remote-pane";
import { SessionControls } from "./session-controls";
import { retry } from "./transfer-actions";
import { TransferPanel } from "./transfer-panel";
import { useWorkspace } from "./use-workspace";
import { ViewControls } from "./view-controls";

function SideBySide({ left, right }: { left: ReactNode; right: ReactNode }) {
  const [ratio, setRatio] = useState(0.5);
  const row = useRef<HTMLDivElement>(null);
  function resize({ clientX }: { clientX: number }) {
    const box = row.current?.getBoundingClientRect();
    if (box) setRatio(clamp((clientX - box.left) / box.width, 0.25, 0.75));
  }
  return (
    // The two lists keep room for a few rows, and the transfer panel below gives way first.
    <div ref={row} className="flex min-h-40 grow basis-0 overflow-hidden">
      <div style={{ flexGrow: ratio }} className="flex min-w-0 basis-0 flex-col">
        {left}
      </div>
      <Gutter direction="horizontal" onDrag={resize} />
      <div style={{ flexGrow: 1 - ratio }} className="flex min-w-0 basis-0 flex-col bg-surface">
        {right}
      </div>
    </div>
  );
}

interface BoundViewProps {
  session: SessionRecord | undefined;
  /** The session that the tab asks for, which may be of no use here. */
  wanted: SessionRecord | undefined;
  standalone: boolean;
  bind: (sessionId: string) => void;
}

function BoundView({ session, wanted, standalone, bind }: BoundViewProps) {
  const workspace = useWorkspace(session);
  const { local, remote, upload, download } = workspace;

  const left = (
    <LocalPane
      pane={local}
      differences={workspace.localDifferences}
      navigate={workspace.navigateLocal}
      upload={upload}
      download={download}
    />
  );
  const right = session ? (
    <>
      {isLineSession(wanted) && (
        <Notice tone="warning" className="m-2 mb-0">
          Telnet 会话不支持 SFTP 文件传输
        </Notice>
      )}
      <RemotePane
        session={session}
        standalone={standalone}
        pane={remote}
        differences={workspace.remoteDifferences}
        navigate={workspace.navigateRemote}
      />
    </>
  ) : (
    <NoSession session={wanted} />
  );

  return (
    <div className="flex min-h-0 grow flex-col overflow-hidden text-xs">
      <div className="flex shrink-0 flex-wrap items-center gap-x-3 gap-y-1.5 border-b bg-elevated py-1.5 pr-2 pl-3">
        <SessionControls session={session} standalone={standalone} bind={bind} />
        <ViewControls workspace={workspace} bound={Boolean(session)} />
      </div>
      <SideBySide left={left} right={right} />
      <TransferPanel onRetry={(task) => retry(task, session, remote.entries)} />
    </div>
  );
}

interface SftpWorkspaceProps {
  tab: TabRecord;
  standalone?: boolean;
  onSwitchStandaloneSession?: (sessionId: string) => void;
}

/** The local disk and one session's host side by side, in a tab or as the whole detached window. */
export function SftpWorkspace({ tab, standalone = false, onSwitchStandaloneSession }: SftpWorkspaceProps) {
  const wanted = useAppStore((state): SessionRecord | undefined => state.sessions[tab.primarySessionId]);
  const session = useAppStore((state) => shownSftpSession(state, tab.primarySessionId));
  const initialized = useAppStore((state) => state.initialized);
  if (!initialized) return null;

  function bindTab(sessionId: string) {
    appStore.getState().switchSftpTabSession(tab.id, sessionId);
    appStore.getState().setActiveTab(tab.id);
  }

  // Keyed, so that no row of one host is ever acted on at another.
  return (
    <BoundView
      key={session?.sessionId}
      session={session}
      wanted={wanted}
      standalone={standalone}
      bind={onSwitchStandaloneSession ?? bindTab}
    />
  );
}
