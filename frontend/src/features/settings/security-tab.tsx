import { Film } from "lucide-react";
import { readWindowMode } from "@/platform";
import { useStoreFields } from "@/store";
import { Button, Checkbox } from "@/ui";
import { KnownHostsSection } from "./known-hosts-section";
import { useSettings } from "./use-settings";
import { VaultSection } from "./vault-section";

/** The detached SFTP window has no replay player. */
const hostsPlayer = !readWindowMode().standalone;

export function SecurityTab() {
  const { bindSwitch } = useSettings();
  const { setSettingsOpen, setReplayModalOpen } = useStoreFields("setSettingsOpen", "setReplayModalOpen");

  function openPlayer() {
    setSettingsOpen(false);
    setReplayModalOpen(true);
  }

  return (
    <>
      <VaultSection />
      <div className="space-y-2 rounded-lg border p-3.5">
        <div className="flex items-center justify-between gap-3">
          <Checkbox
            label="自动持久化录制所有 SSH/Telnet/串口会话到磁盘（Asciicast v2 .cast · 自动脱敏）"
            {...bindSwitch("autoRecordSessions")}
          />
          {hostsPlayer && (
            <Button size="sm" tone="violet" icon={Film} onClick={openPlayer}>
              打开录像回放器
            </Button>
          )}
        </div>
        <Checkbox
          label="首次连接未知服务器时自动信任 Host Key (关闭则严格弹窗校验 TOFU)"
          {...bindSwitch("autoAcceptUnknownHostKey")}
        />
      </div>
      <KnownHostsSection />
    </>
  );
}
