import { Fingerprint, KeyRound, RefreshCw } from "lucide-react";
import { useEffect } from "react";
import { formatUnixTime } from "@/lib/format";
import { type KnownHostRecord, readWindowMode } from "@/platform";
import { appStore, useStoreFields } from "@/store";
import { attempt, Badge, Button, EmptyState, IconButton, Section, WindowedList } from "@/ui";

const reload = () => attempt("读取已知主机失败", appStore.getState().loadKnownHosts);

function KnownHostRow({ record: { host, port, algorithm, fingerprint, trustedAt } }: { record: KnownHostRecord }) {
  const revoke = () => attempt("吊销主机密钥失败", () => appStore.getState().removeKnownHost(host, port));
  return (
    <div className="flex h-full items-center gap-3 border-t">
      <div className="min-w-0 grow select-text">
        <div className="flex items-center gap-2">
          <span className="truncate font-medium font-mono-code">
            {host}:{port}
          </span>
          <Badge>{algorithm}</Badge>
        </div>
        <div className="truncate font-mono-code text-2xs text-secondary">
          {fingerprint} · 信任于 {formatUnixTime(trustedAt)}
        </div>
      </div>
      <Button size="sm" tone="danger" title="吊销并移除此主机指纹" onClick={revoke}>
        吊销
      </Button>
    </div>
  );
}

/** The detached SFTP window has no key manager. */
const hostsKeyManager = !readWindowMode().standalone;

export function KnownHostsSection() {
  const { knownHosts, setKeyManagerOpen } = useStoreFields("knownHosts", "setKeyManagerOpen");
  useEffect(() => void reload(), []);
  return (
    <Section
      icon={Fingerprint}
      title={`已信任主机指纹 (Known Hosts · ${knownHosts.length})`}
      actions={
        <>
          {hostsKeyManager && (
            <Button size="sm" icon={KeyRound} onClick={() => setKeyManagerOpen(true)}>
              用户密钥管理
            </Button>
          )}
          <IconButton icon={RefreshCw} size="sm" label="刷新已知主机列表" onClick={reload} />
        </>
      }
    >
      {knownHosts.length === 0 ? (
        <EmptyState title="暂无已信任的主机公钥记录" />
      ) : (
        <WindowedList
          items={knownHosts}
          rowHeight={48}
          rowKey={({ host, port, fingerprint }) => `${host}:${port} ${fingerprint}`}
          className="max-h-64"
        >
          {(record) => <KnownHostRow record={record} />}
        </WindowedList>
      )}
    </Section>
  );
}
