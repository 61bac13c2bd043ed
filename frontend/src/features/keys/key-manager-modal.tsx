import { KeyRound, RefreshCw } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { backend, type SshKeyInfo } from "@/platform";
import { appStore, selectActiveTab, supportsSftp, useAppStore, useStoreFields } from "@/store";
import { attempt, Dialog, EmptyState, IconButton, SelectField, useBusy } from "@/ui";
import { GenerateKeyForm } from "./generate-key-form";
import { KeyCard } from "./key-card";

const noSessions = [{ value: "", label: "暂无已连接的 SSH 会话", disabled: true }];

/** The connected SSH sessions, and the one of them that keys are deployed to. */
function useDeployTarget() {
  const sessions = useAppStore((state) =>
    Object.values(state.sessions).filter((session) => session.status === "connected" && supportsSftp(session)),
  );
  const [chosenId, choose] = useState(() => selectActiveTab(appStore.getState())?.primarySessionId);
  return { sessions, target: sessions.find(({ sessionId }) => sessionId === chosenId) ?? sessions.at(0), choose };
}

/** Lists, generates and deletes the user's SSH keys, and deploys them to a connected server. */
export function KeyManagerModal() {
  const { setKeyManagerOpen } = useStoreFields("setKeyManagerOpen");
  const { sessions, target, choose } = useDeployTarget();
  const [keys, setKeys] = useState<SshKeyInfo[]>([]);
  const [loading, whileLoading] = useBusy();
  const reload = useCallback(
    () => whileLoading(() => attempt("读取密钥列表失败", () => backend.listSshKeys().then(setKeys))),
    [whileLoading],
  );
  useEffect(() => void reload(), [reload]);

  const without = (list: SshKeyInfo[], key: SshKeyInfo) => list.filter(({ path }) => path !== key.path);
  const sessionOptions = sessions.map(({ sessionId, label, hostLabel }) => ({
    value: sessionId,
    label: `${label} (${hostLabel})`,
  }));
  return (
    <Dialog
      title="用户密钥管理 (User Key Manager & ssh-copy-id)"
      icon={KeyRound}
      size="lg"
      actions={
        <IconButton
          icon={RefreshCw}
          label="刷新密钥列表"
          iconClassName={loading ? "animate-spin" : undefined}
          onClick={reload}
        />
      }
      onClose={() => setKeyManagerOpen(false)}
    >
      <GenerateKeyForm onGenerated={(key) => setKeys((list) => [key, ...without(list, key)])} />
      <SelectField
        label="一键部署目标会话 (ssh-copy-id):"
        options={target ? sessionOptions : noSessions}
        value={target?.sessionId ?? ""}
        onChange={choose}
      />
      {keys.length === 0 && !loading && (
        <EmptyState icon={KeyRound} title="暂未发现 SSH 密钥，请在上方生成新的 Ed25519 / RSA 密钥对。" />
      )}
      <ul className="space-y-2 empty:hidden">
        {keys.map((key) => (
          <KeyCard key={key.id} sshKey={key} target={target} onDeleted={() => setKeys((list) => without(list, key))} />
        ))}
      </ul>
    </Dialog>
  );
}
