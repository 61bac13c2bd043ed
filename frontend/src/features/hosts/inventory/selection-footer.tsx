import { Activity, FileCode, Layers } from "lucide-react";
import type { HostView } from "@/platform";
import { useStoreFields } from "@/store";
import { Button } from "@/ui";
import { copySshConfig, runBatchOn } from "./host-actions";

interface SelectionFooterProps {
  selected: HostView[];
  onSelectAll: () => void;
  onClear: () => void;
}

export function SelectionFooter({ selected, onSelectAll, onClear }: SelectionFooterProps) {
  const { probingHosts, probeAllHosts } = useStoreFields("probingHosts", "probeAllHosts");
  const copyConfig = () =>
    copySshConfig(selected, `已复制 ${selected.length} 台主机的 OpenSSH 配置到剪贴板`, "导出配置失败");
  return (
    <div className="space-y-1.5 border-t bg-elevated p-2">
      <div className="flex items-center gap-2.5">
        <span className="grow text-2xs text-secondary tabular-nums">已选 {selected.length} 台主机</span>
        <Button variant="link" onClick={onSelectAll}>
          全选
        </Button>
        <Button variant="link" onClick={onClear}>
          清空
        </Button>
      </div>
      <fieldset disabled={selected.length === 0} className="flex gap-1 *:grow">
        <Button
          size="sm"
          variant="primary"
          icon={Layers}
          onClick={() => runBatchOn(selected, "请至少选择一台 SSH 主机")}
        >
          批量执行
        </Button>
        <Button
          size="sm"
          icon={Activity}
          busy={probingHosts}
          onClick={() => probeAllHosts(selected.map(({ id }) => id))}
        >
          测速
        </Button>
        <Button size="sm" icon={FileCode} onClick={copyConfig}>
          导出
        </Button>
      </fieldset>
    </div>
  );
}
