import { Cable, RefreshCw } from "lucide-react";
import { useEffect } from "react";
import { useStoreFields } from "@/store";
import { EmptyState, IconButton, Note, PanelHeader } from "@/ui";
import { NewTunnel } from "./new-tunnel";
import { TunnelCard } from "./tunnel-card";

export function TunnelsPanel() {
  const { tunnels, refreshTunnels } = useStoreFields("tunnels", "refreshTunnels");
  useEffect(() => void refreshTunnels(), [refreshTunnels]);
  return (
    <section aria-label="SSH 隧道转发" className="flex h-full min-h-0 flex-col">
      <PanelHeader icon={Cable} title="SSH 隧道转发 (-L / -R / -D)">
        <IconButton icon={RefreshCw} label="刷新隧道列表" onClick={() => refreshTunnels()} />
      </PanelHeader>
      <div className="min-h-0 grow overflow-y-auto">
        <NewTunnel />
        {tunnels.length === 0 ? (
          <EmptyState icon={Cable} title="暂无 SSH 端口转发隧道">
            <Note>支持本地端口转发 (-L)、远程反向转发 (-R) 与动态 SOCKS5 代理 (-D)。</Note>
          </EmptyState>
        ) : (
          <ul className="flex flex-col gap-2 p-3">
            {tunnels.map((tunnel) => (
              <TunnelCard key={tunnel.id} tunnel={tunnel} />
            ))}
          </ul>
        )}
      </div>
    </section>
  );
}
