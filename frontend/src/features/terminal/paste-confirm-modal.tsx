import { TriangleAlert } from "lucide-react";
import { appStore, useAppStore } from "@/store";
import { attempt, Button, Dialog } from "@/ui";
import { asSingleLine, sendConfirmedPaste, splitLines } from "./paste";

const previewLines = 14;
/** Enough to judge a line by; laying out megabytes of it would stall the window. */
const previewLineLength = 2000;

function Preview({ text }: { text: string }) {
  const lines = splitLines(text);
  const shown = lines.slice(0, previewLines).map((line, index) => ({ line, number: index + 1 }));
  return (
    <ol className="max-h-50 select-text overflow-y-auto rounded-md border bg-void p-2 font-mono-code text-2xs">
      {shown.map(({ line, number }) => (
        <li key={number} className="flex gap-3">
          <span className="w-5 shrink-0 select-none text-right text-muted">{number}</span>
          <span className="whitespace-pre-wrap break-all">
            {line.length > previewLineLength ? `${line.slice(0, previewLineLength)}…` : line || " "}
          </span>
        </li>
      ))}
      {lines.length > previewLines && (
        <li className="pt-1 pl-8 text-muted italic">... 还有 {lines.length - previewLines} 行未展开 ...</li>
      )}
    </ol>
  );
}

export function PasteConfirmModal() {
  const request = useAppStore((state) => state.pendingMultilinePaste);
  if (!request) return null;
  const { paneId, text, lineCount } = request;
  const close = () => appStore.getState().setPendingMultilinePaste(null);

  // Closed first: a large paste may take long to go through, and must not be sent twice meanwhile.
  function send(data: string) {
    close();
    void attempt("粘贴失败", () => sendConfirmedPaste(paneId, data));
  }

  return (
    <Dialog
      title="多行文本粘贴安全确认"
      icon={TriangleAlert}
      tone="warning"
      className="max-w-130!"
      onClose={close}
      footer={
        <>
          <Button onClick={close}>取消</Button>
          <Button title="将换行符替换为空格后作为单行发送（不立即回车）" onClick={() => send(asSingleLine(text))}>
            单行发送
          </Button>
          <Button tone="warning" onClick={() => send(text)}>
            确认粘贴
          </Button>
        </>
      }
    >
      <p className="text-secondary leading-relaxed">
        检测到剪贴板包含 <b className="font-mono-code text-warning">{lineCount}</b> 行内容（共 {text.length}{" "}
        字符）。多行换行符可能会在终端中立即触发逐行执行，请确认后粘贴：
      </p>
      <Preview text={text} />
    </Dialog>
  );
}
