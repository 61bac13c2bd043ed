import { FileCode, Save, X } from "lucide-react";
import { type KeyboardEvent, useMemo, useState } from "react";
import { toast } from "sonner";
import { readablePath } from "@/lib/paths";
import { backend } from "@/platform";
import { appStore, type EditorRequest, useAppStore } from "@/store";
import { attempt, Badge, Button, IconButton, Overlay, Segmented, useBusy } from "@/ui";
import { requestKey } from "../request-key";
import { DiffView } from "./diff-view";
import { applyEdit } from "./line-ends";

type View = "edit" | "diff";

const views = [
  { value: "edit", label: "编辑" },
  { value: "diff", label: "保存前 Diff" },
] as const;

const { setEditorState, bumpSftpRefresh } = appStore.getState();
const close = () => setEditorState(null);

interface TextAreaProps {
  initial: string;
  hidden: boolean;
  readOnly: boolean;
  onEdit: (shown: string) => void;
}

/** The browser owns the text, which keeps typing quick in a large file and its undo history whole. */
function TextArea({ initial, hidden, readOnly, onEdit }: TextAreaProps) {
  function indent(event: KeyboardEvent<HTMLTextAreaElement>) {
    if (event.key !== "Tab" || event.shiftKey) return;
    event.preventDefault();
    // Unlike setRangeText, this can be undone.
    document.execCommand("insertText", false, "  ");
  }
  return (
    <textarea
      data-autofocus
      aria-label="文件内容"
      hidden={hidden}
      readOnly={readOnly}
      spellCheck={false}
      wrap="off"
      defaultValue={initial}
      onChange={(event) => onEdit(event.target.value)}
      onKeyDown={indent}
      className="min-h-0 grow resize-none bg-void px-4 py-3 font-mono-code leading-5 outline-none"
    />
  );
}

function Footer({ text }: { text: string }) {
  const lineCount = useMemo(() => text.split("\n").length, [text]);
  return (
    <footer className="flex h-7 shrink-0 items-center justify-between border-t px-4 text-2xs text-muted">
      <span>
        行: {lineCount} · 字符: {text.length} · UTF-8
      </span>
      <span>Tab 缩进 2 空格 · Ctrl+S 保存 · Esc 关闭</span>
    </footer>
  );
}

function Editor({ request }: { request: EditorRequest }) {
  const { kind, sessionId, path, content } = request;
  const [text, setText] = useState(content);
  const [view, setView] = useState<View>("edit");
  const [confirming, setConfirming] = useState(false);
  const [saving, run] = useBusy();
  const dirty = text !== content;

  const requestClose = () => (dirty ? setConfirming(true) : close());

  function edit(shown: string) {
    setText((current) => applyEdit(current, shown));
    setConfirming(false);
  }

  async function write() {
    await backend.sftpWriteText(kind, sessionId, path, text);
    toast.success(`已保存 ${readablePath(path)}`);
    bumpSftpRefresh();
    if (appStore.getState().editorState === request) close();
  }
  const save = () => saving || run(() => attempt("保存失败", write));

  function onKeyDown(event: KeyboardEvent) {
    if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== "s") return;
    event.preventDefault();
    void save();
  }

  return (
    // Events of the overlay's portal reach this element.
    // biome-ignore lint/a11y/noStaticElementInteractions: a shortcut for the save button
    <div className="contents" onKeyDown={onKeyDown}>
      <Overlay label={path} onClose={requestClose} className="h-[82vh] max-w-5xl">
        <header className="flex h-12 shrink-0 items-center gap-2 border-b pr-3 pl-4">
          <FileCode size={16} className="shrink-0 text-accent" />
          <h2 title={readablePath(path)} className="min-w-0 truncate font-medium font-mono-code">
            {readablePath(path)}
          </h2>
          {dirty && <Badge tone="warning">● 未保存</Badge>}
          <div title="保存前逐行对比修改差异" className="mr-auto shrink-0 pl-1">
            <Segmented<View> compact label="视图" value={view} options={views} onChange={setView} />
          </div>
          {confirming ? (
            <>
              <span className="shrink-0 text-warning">放弃修改？</span>
              <Button size="compact" variant="danger" onClick={close}>
                放弃未保存修改
              </Button>
              <Button size="compact" onClick={() => setConfirming(false)}>
                继续编辑
              </Button>
            </>
          ) : (
            <>
              <Button size="compact" variant="primary" icon={Save} busy={saving} onClick={save}>
                {saving ? "保存中..." : "保存 (Ctrl+S)"}
              </Button>
              <IconButton icon={X} label="关闭编辑器 (Esc)" onClick={requestClose} />
            </>
          )}
        </header>
        <TextArea initial={content} hidden={view !== "edit"} readOnly={saving} onEdit={edit} />
        {view === "diff" && <DiffView before={content} after={text} />}
        <Footer text={text} />
      </Overlay>
    </div>
  );
}

export function FileEditorModal() {
  const request = useAppStore((state) => state.editorState);
  return request && <Editor key={requestKey(request)} request={request} />;
}
