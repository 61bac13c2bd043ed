import { ArrowLeftRight, ExternalLink, Play, RefreshCw, Terminal } from "lucide-react";
import { appStore, type SessionRecord, supportsSftp, usableSessions, useAppStore } from "@/store";
import { Button, SelectField } from "@/ui";

const store = appStore.getState;

interface SessionControlsProps {
  session: SessionRecord | undefined;
  standalone: boolean;
  bind: (sessionId: string) => void;
}

/** The left half of the toolbar: which session the workspace shows. */
export function SessionControls({ session, standalone, bind }: SessionControlsProps) {
  const sessions = useAppStore(usableSessions);
  const hosts = useAppStore((state) => state.hosts.filter(({ protocol }) => supportsSftp({ kind: "ssh", protocol })));

  async function bindNew(open: () => unknown) {
    const before = store().sessions;
    await open();
    const opened = usableSessions(store()).find(({ sessionId }) => !(sessionId in before));
    if (opened) bind(opened.sessionId);
  }

  function choose(id: string) {
    const host = hosts.find((each) => each.id === id);
    if (host) void bindNew(() => store().connectSavedHost(host));
    else bind(id);
  }

  const options = [
    ...(session ? [] : [{ value: "", label: "请选择或连接 SSH 会话...", disabled: true }]),
    ...sessions.map((each) => ({
      value: each.sessionId,
      label: `● ${each.label} (${each.hostLabel})`,
      group: "已连接会话",
    })),
    ...hosts.map(({ id, name, host }) => ({
      value: id,
      label: `+ 连接 ${name} (${host})`,
      group: "快捷连接已保存主机",
    })),
  ];

  return (
    // The buttons go to a line of their own before the session picker is squeezed past reading.
    <div className="mr-auto flex min-w-0 flex-wrap items-center gap-1.5">
      <ArrowLeftRight size={14} className="shrink-0 text-accent" />
      <h2 className="shrink-0 pr-1 font-semibold">SFTP 双栏传输</h2>
      <SelectField
        compact
        hideLabel
        label="SFTP 会话"
        className="w-56"
        value={session?.sessionId ?? ""}
        options={options}
        onChange={choose}
      />
      {standalone && (
        <Button size="compact" icon={RefreshCw} onClick={() => store().syncActiveBackendSessions()}>
          刷新会话
        </Button>
      )}
      {!standalone && session && (
        <Button size="compact" icon={Terminal} onClick={() => store().openTerminalForSession(session.sessionId)}>
          打开 SSH 终端
        </Button>
      )}
      {!session && (
        <Button size="compact" tone="success" icon={Play} onClick={() => bindNew(() => store().openDemoSession())}>
          启动演示服务器
        </Button>
      )}
      {!standalone && (
        <Button size="compact" icon={ExternalLink} onClick={() => store().openSftpWindow(session?.sessionId)}>
          独立窗口
        </Button>
      )}
    </div>
  );
}
