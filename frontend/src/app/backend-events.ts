import { handlePaneOutput } from "@/features/terminal/handle-pane-output";
import { releaseAll } from "@/lib/subscriptions";
import { backend } from "@/platform";
import { appStore } from "@/store";
import { createTransferBatcher } from "./transfer-batcher";

/** Routes every event that no single screen owns. Gives the function that stops it. */
export function followBackendEvents(): () => void {
  const actions = appStore.getState();
  const transfers = createTransferBatcher(actions.pushTransferEvents);
  const release = releaseAll([
    backend.subscribeTerminalOutput(handlePaneOutput),
    backend.subscribeTerminalClosed(({ paneId, reason }) => actions.markPaneClosed(paneId, reason)),
    backend.subscribeTransferProgress(transfers.push),
    backend.subscribeTunnelUpdate(actions.upsertTunnelUpdate),
    backend.subscribeHostKeyVerify(actions.enqueueHostKeyPrompt),
    backend.subscribeAuthPrompt(actions.enqueueAuthPrompt),
    backend.subscribeMcpApprovalPrompt(actions.enqueueMcpApprovalPrompt),
    backend.subscribeMcpApprovalClosed(({ promptId }) => actions.shiftMcpApprovalPrompt(promptId)),
    backend.subscribeMcpAudit(actions.pushMcpAudit),
    backend.subscribeHostsUpdated(actions.refreshHostsFromBackend),
    backend.subscribeSettingsUpdated(actions.refreshSettingsFromBackend),
    backend.subscribeSessionsUpdated(actions.syncActiveBackendSessions),
    backend.subscribeVaultLockChanged(actions.followVaultLock),
    backend.subscribeVaultRefusal(() => actions.followVaultLock(true)),
  ]);
  return () => {
    release();
    transfers.drop();
  };
}
