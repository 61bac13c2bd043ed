import { Layers } from "lucide-react";
import { useState } from "react";
import type { HostView } from "@/platform";
import { useStoreFields } from "@/store";
import { Dialog } from "@/ui";
import { isSshHost } from "../hosts/inventory/host-filter";
import { CommandArea } from "./command-area";
import { HostPicker } from "./host-picker";
import { Results } from "./results";
import { useBatchRun } from "./use-batch-run";

/** Runs one command on many saved hosts. Nothing of it outlasts the dialog, though a running batch goes on. */
export function BatchExecDialog() {
  const { hosts, batchPreselectedHostIds, setBatchModalOpen } = useStoreFields(
    "hosts",
    "batchPreselectedHostIds",
    "setBatchModalOpen",
  );
  const [ticked, setTicked] = useState<ReadonlySet<string>>(() => new Set(batchPreselectedHostIds));
  const run = useBatchRun();
  const candidates = hosts.filter(isSshHost);

  function tick(some: HostView[], on: boolean) {
    const next = new Set(ticked);
    for (const { id } of some) next[on ? "add" : "delete"](id);
    setTicked(next);
  }

  return (
    <Dialog
      title="多机批量执行 & 集群巡检台"
      subtitle="复用活跃会话 · 离线主机自动按密库建连并释放"
      icon={Layers}
      size="xl"
      onClose={() => setBatchModalOpen(false)}
      closeOnBackdrop={!run.running}
      closeDisabled={run.running}
      className="h-180"
      bodyClassName="flex max-md:flex-col max-md:overflow-y-auto"
    >
      <HostPicker candidates={candidates} ticked={ticked} tick={tick} />
      <div className="flex min-w-0 grow flex-col">
        <CommandArea hostIds={candidates.map(({ id }) => id).filter((id) => ticked.has(id))} run={run} />
        <Results run={run} />
      </div>
    </Dialog>
  );
}
