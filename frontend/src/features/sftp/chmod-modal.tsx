import { Shield } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { readablePath } from "@/lib/paths";
import { backend } from "@/platform";
import { appStore, type ChmodRequest, useAppStore } from "@/store";
import { attempt, Button, Checkbox, Dialog, TextField, useBusy } from "@/ui";
import { keepOctalDigits, modeValue, toggleModeBit } from "./mode-text";
import { requestKey } from "./request-key";

const classes = ["所有者 (Owner)", "用户组 (Group)", "其他 (Other)"];
const rights = ["读", "写", "执行"];

const { setChmodState, bumpSftpRefresh } = appStore.getState();
const close = () => setChmodState(null);

function ModeBoxes({ mode, onChange }: { mode: string; onChange: (mode: string) => void }) {
  return (
    <div className="divide-y rounded-lg border">
      {classes.map((who, row) => (
        <fieldset key={who} aria-label={who} className="flex items-center gap-5 px-3 py-2">
          <span className="grow text-secondary">{who}</span>
          {rights.map((right, column) => {
            const bit = 0o400 >> (3 * row + column);
            const checked = (modeValue(mode) & bit) !== 0;
            return (
              <Checkbox
                key={right}
                label={right}
                checked={checked}
                onChange={() => onChange(toggleModeBit(mode, bit))}
              />
            );
          })}
        </fieldset>
      ))}
    </div>
  );
}

function ChmodDialog({ request }: { request: ChmodRequest }) {
  const [mode, setMode] = useState(request.octal || "644");
  const [recursive, setRecursive] = useState(false);
  const [busy, run] = useBusy();

  async function apply() {
    await backend.sftpChmod(request.kind, request.sessionId, request.path, mode, recursive);
    toast.success(`${recursive ? "权限已递归更新为" : "权限已更新为"} ${mode}`);
    bumpSftpRefresh();
    if (appStore.getState().chmodState === request) close();
  }

  return (
    <Dialog
      title="修改文件权限"
      subtitle={<span className="select-text font-mono-code">{readablePath(request.path)}</span>}
      icon={Shield}
      size="xs"
      onClose={close}
      onSubmit={() => run(() => attempt("修改权限失败", apply))}
      footer={
        <>
          <Button onClick={close}>取消</Button>
          <Button type="submit" variant="primary" busy={busy}>
            应用权限
          </Button>
        </>
      }
    >
      <ModeBoxes mode={mode} onChange={setMode} />
      <TextField
        data-autofocus
        mono
        label="八进制模式"
        inputMode="numeric"
        value={mode}
        onChange={(text) => setMode(keepOctalDigits(text))}
        onFocus={(event) => event.target.select()}
      />
      <Checkbox label="若是目录，递归应用到所有子目录与文件 (chmod -R)" checked={recursive} onChange={setRecursive} />
    </Dialog>
  );
}

export function ChmodModal() {
  const request = useAppStore((state) => state.chmodState);
  return request && <ChmodDialog key={requestKey(request)} request={request} />;
}
