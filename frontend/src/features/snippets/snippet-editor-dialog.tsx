import { CodeXml } from "lucide-react";
import { useState } from "react";
import type { Snippet } from "@/platform";
import { useStoreFields } from "@/store";
import { attempt, Button, Checkbox, Dialog, TextAreaField, TextField, useBusy } from "@/ui";
import { blankSnippet } from "./snippet-model";

export function SnippetEditorDialog() {
  const { editingSnippet, saveSnippet, closeSnippetModal } = useStoreFields(
    "editingSnippet",
    "saveSnippet",
    "closeSnippetModal",
  );
  const [draft, setDraft] = useState(editingSnippet ?? blankSnippet);
  const [saving, whileSaving] = useBusy();
  const edit = (changes: Partial<Snippet>) => setDraft({ ...draft, ...changes });

  function save() {
    const snippet = {
      ...draft,
      title: draft.title.trim(),
      category: draft.category.trim() || blankSnippet.category,
      command: draft.command.trim(),
      description: draft.description.trim(),
    };
    if (snippet.title && snippet.command) void attempt("保存失败", () => whileSaving(() => saveSnippet(snippet)));
  }

  return (
    <Dialog
      title={editingSnippet ? "编辑命令片段" : "新建命令片段"}
      icon={CodeXml}
      size="sm"
      closeOnBackdrop={false}
      onClose={closeSnippetModal}
      onSubmit={save}
      footer={
        <>
          <Button onClick={closeSnippetModal}>取消</Button>
          <Button type="submit" variant="primary" busy={saving}>
            保存片段
          </Button>
        </>
      }
    >
      <div className="grid grid-cols-2 gap-3">
        <TextField
          required
          data-autofocus
          label="片段名称 *"
          placeholder="例如: 重启 API 服务"
          value={draft.title}
          onChange={(title) => edit({ title })}
        />
        <TextField
          label="分类"
          placeholder="Docker / System / Deploy"
          value={draft.category}
          onChange={(category) => edit({ category })}
        />
      </div>
      <TextAreaField
        required
        mono
        rows={3}
        label="命令内容 * (支持 {{变量:默认值}} 参数占位)"
        placeholder="journalctl -u {{service:nginx}} -n {{lines:100}} -f"
        value={draft.command}
        onChange={(command) => edit({ command })}
      />
      <TextField
        label="说明备注"
        placeholder="简短说明用途"
        value={draft.description}
        onChange={(description) => edit({ description })}
      />
      <div className="flex gap-5">
        <Checkbox label="发送后自动回车执行" checked={draft.autoEnter} onChange={(autoEnter) => edit({ autoEnter })} />
        <Checkbox label="设为星标收藏" checked={draft.favorite} onChange={(favorite) => edit({ favorite })} />
      </div>
    </Dialog>
  );
}
