import { FileDown, Server } from "lucide-react";
import { appStore, useAppStore } from "@/store";
import { describeTarget } from "@/store/session-records";
import { Button, Dot, PanelHeader, singleClick, VisibleText } from "@/ui";

export function QuickConnectBox() {
  const hosts = useAppStore((state) => state.hosts.slice(0, 5));
  const { importSshConfig, connectSavedHost } = appStore.getState();
  return (
    <section className="shrink-0 overflow-hidden rounded-xl border bg-surface shadow-card">
      <PanelHeader icon={Server} title="快速连接主机">
        <Button variant="link" icon={FileDown} className="px-2" onClick={importSshConfig}>
          导入 ~/.ssh/config
        </Button>
      </PanelHeader>
      {hosts.length === 0 && (
        <p className="px-4 py-6 text-center text-muted">
          点击上方「新建 SSH 主机」或直接在左侧输入{" "}
          <code className="font-mono-code text-secondary">user@host:port</code> 直连
        </p>
      )}
      <div className="divide-y">
        {hosts.map((host) => (
          <button
            key={host.id}
            type="button"
            onClick={singleClick(() => connectSavedHost(host))}
            className="flex h-9 w-full items-center gap-2.5 px-3.5 transition-colors hover:bg-hover/60"
          >
            <Dot color={host.colorTag} />
            <span className="truncate font-medium">
              <VisibleText text={host.name} />
            </span>
            <span className="truncate font-mono-code text-2xs text-muted">{describeTarget(host)}</span>
            <span className="ml-auto shrink-0 text-2xs text-accent">连接</span>
          </button>
        ))}
      </div>
    </section>
  );
}
