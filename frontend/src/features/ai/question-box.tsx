import { Paperclip, SendHorizontal, X } from "lucide-react";
import { type KeyboardEvent, useEffect, useRef } from "react";
import { useShallow } from "zustand/react/shallow";
import { isComposing } from "@/lib/keyboard";
import { useAppStore } from "@/store";
import { Button, IconButton, TextAreaField } from "@/ui";
import { lineCount, send, setChat, takeDraft, useChat } from "./chat";

function sendOnEnter(event: KeyboardEvent) {
  if (event.key !== "Enter" || event.shiftKey || isComposing(event.nativeEvent)) return;
  event.preventDefault();
  void send();
}

export function QuestionBox() {
  const [mode, input, context, sending] = useChat(
    useShallow((chat) => [chat.mode, chat.input, chat.context, chat.sending] as const),
  );
  const field = useRef<HTMLTextAreaElement>(null);
  const draft = useAppStore((state) => state.aiDraft);
  // On opening, and again when a draft arrives, Enter is all that is left to do.
  useEffect(() => {
    if (draft) takeDraft(draft);
    field.current?.focus();
  }, [draft]);

  return (
    <div data-toasts-keep-off className="shrink-0 space-y-1.5 border-t p-2">
      {context && (
        <div className="flex items-center gap-1.5 rounded-md border border-violet/30 bg-violet/10 py-0.5 pr-0.5 pl-2 text-2xs text-violet">
          <Paperclip size={12} className="shrink-0" />
          <span className="grow">已附加终端上下文（{lineCount(context)} 行，发送前脱敏）</span>
          <IconButton size="xs" icon={X} label="移除终端上下文" onClick={() => setChat({ context: "" })} />
        </div>
      )}
      <TextAreaField
        ref={field}
        hideLabel
        label="向 AI 提问"
        rows={3}
        placeholder={
          mode === "explain"
            ? "描述遇到的问题，或点上方「抓取终端」后直接按 Enter 诊断..."
            : "输入需求，例如：查找 7 天前大于 50MB 的日志文件并打包..."
        }
        value={input}
        onChange={(text) => setChat({ input: text })}
        onKeyDown={sendOnEnter}
      />
      <div className="flex items-center justify-between">
        <span className="text-2xs text-muted">Enter 发送 · Shift+Enter 换行</span>
        <Button
          size="compact"
          variant="primary"
          icon={SendHorizontal}
          disabled={sending || !input.trim()}
          onClick={() => send()}
        >
          发送
        </Button>
      </div>
    </div>
  );
}
