import { Copy, LoaderCircle, Square } from "lucide-react";
import { memo, useLayoutEffect, useRef, useState } from "react";
import { Button, copyWithToast, cx } from "@/ui";
import { type ChatMessage, stopReply, useChat } from "./chat";
import { CommandCard } from "./command-card";
import { Introduction } from "./introduction";

/**
 * Laying out a text costs in its length, so a reply that is still coming shows its end, and a long one its beginning,
 * more of it at each request: all of a reply of megabytes at once would hold the window for seconds.
 */
export const shownChars = 20_000;
const moreChars = 200_000;

function MessageText({ content, streaming }: Pick<ChatMessage, "content" | "streaming">) {
  const [limit, setLimit] = useState(shownChars);
  const long = content.length > limit;
  const shown = !long ? content : streaming ? `…${content.slice(-shownChars)}` : `${content.slice(0, limit)}…`;
  const total = content.length.toLocaleString();
  return (
    <>
      <p className="wrap-anywhere select-text whitespace-pre-wrap text-xs leading-relaxed">{shown}</p>
      {long && (
        <p className="flex flex-wrap items-center gap-2 text-2xs text-muted">
          {streaming ? `已收到 ${total} 字，显示最新部分` : `已显示 ${limit.toLocaleString()} / ${total} 字`}
          {!streaming && (
            <Button size="compact" onClick={() => setLimit(limit + moreChars)}>
              显示更多
            </Button>
          )}
          {!streaming && (
            <Button size="compact" icon={Copy} onClick={() => copyWithToast(content, "已复制全文")}>
              复制全文
            </Button>
          )}
        </p>
      )}
    </>
  );
}

const Message = memo(({ role, content, answer, streaming, cutShort }: ChatMessage) => (
  <article
    className={cx(
      "space-y-2 rounded-lg border p-2.5",
      role === "user" ? "ml-6 border-accent/30 bg-accent/10" : "bg-elevated",
    )}
  >
    {content && <MessageText content={content} streaming={streaming} />}
    {cutShort && <p className="text-2xs text-warning">{cutShort}</p>}
    {answer?.commands.map((suggestion) => (
      <CommandCard key={suggestion.command} suggestion={suggestion} />
    ))}
    {answer?.model && (
      <footer className="flex flex-wrap justify-between gap-x-2 text-2xs text-muted">
        <span className="wrap-anywhere">
          {answer.model} · {answer.durationMs}ms
        </span>
        {answer.redactedSecretCount > 0 && (
          <span className="text-success">已自动脱敏 {answer.redactedSecretCount} 处敏感凭据</span>
        )}
      </footer>
    )}
  </article>
));

export function MessageList() {
  const messages = useChat((chat) => chat.messages);
  const sending = useChat((chat) => chat.sending);
  const stop = useChat((chat) => chat.stop);
  const list = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (list.current && (messages.length > 0 || sending)) list.current.scrollTop = list.current.scrollHeight;
  }, [messages, sending]);

  return (
    <div ref={list} role="log" aria-busy={sending} className="min-h-0 grow basis-0 space-y-3 overflow-y-auto p-3">
      {messages.length === 0 && <Introduction />}
      {messages.map((message) => (message.content || message.cutShort) && <Message key={message.id} {...message} />)}
      {sending && (
        <p className="flex items-center gap-2 text-muted text-xs">
          <LoaderCircle size={13} className="animate-spin text-violet" />
          正在分析并生成安全指令...
          {stop && (
            <Button size="compact" icon={Square} onClick={stopReply}>
              停止生成
            </Button>
          )}
        </p>
      )}
    </div>
  );
}
