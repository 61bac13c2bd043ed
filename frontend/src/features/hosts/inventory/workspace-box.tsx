import { Play, Trash2 } from "lucide-react";
import { type SyntheticEvent, useState } from "react";
import { useAppStore, useStoreFields } from "@/store";
import { Button, IconButton, Note, singleClick, TextField } from "@/ui";

/** Saves the set of open hosts under a name, and opens such a set again. */
export function WorkspaceBox() {
  const workspaces = useAppStore((state) => state.settings.workspaces);
  const { saveCurrentWorkspace, launchWorkspace, deleteWorkspace } = useStoreFields(
    "saveCurrentWorkspace",
    "launchWorkspace",
    "deleteWorkspace",
  );
  const [name, setName] = useState("");

  function submit(event: SyntheticEvent) {
    event.preventDefault();
    void saveCurrentWorkspace(name);
    setName("");
  }

  return (
    <section aria-label="工作区快照" className="space-y-1.5 rounded-lg border bg-void p-2">
      <header className="flex items-baseline justify-between">
        <h3 className="font-semibold text-2xs">工作区快照</h3>
        <Note>一键启动多主机</Note>
      </header>
      <form onSubmit={submit} className="flex gap-1.5">
        <TextField
          hideLabel
          compact
          label="工作区名称"
          placeholder="将当前已开会话存为工作区..."
          value={name}
          onChange={setName}
          className="grow"
        />
        <Button type="submit" size="compact" disabled={!name.trim()}>
          保存
        </Button>
      </form>
      {workspaces.length === 0 && <Note>打开多台主机后输入名称保存，下次一键全开</Note>}
      <ul className="max-h-32 overflow-y-auto empty:hidden">
        {workspaces.map(({ id, name, hostIds }) => (
          <li key={id} className="flex items-center">
            <button
              type="button"
              title={`一键连接「${name}」内的 ${hostIds.length} 台主机`}
              onClick={singleClick(() => launchWorkspace(id))}
              className="flex h-6 min-w-0 grow items-center gap-1.5 rounded px-1 hover:bg-hover"
            >
              <Play size={11} className="shrink-0 text-violet" />
              <span className="truncate">{name}</span>
              <span className="text-muted">({hostIds.length})</span>
            </button>
            <IconButton icon={Trash2} size="sm" tone="danger" label="删除工作区" onClick={() => deleteWorkspace(id)} />
          </li>
        ))}
      </ul>
    </section>
  );
}
