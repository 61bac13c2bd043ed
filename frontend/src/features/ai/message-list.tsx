import { LoaderCircle } from "lucide-react";
import { memo, useLayoutEffect, useRef } from "react";
import { cx } from "@/ui";
import { type ChatMessage, useChat } from "./chat";
import { CommandCard } from "./command-card";
import { Introduction } from "./introduction";

const Message = memo(({ role, content, answer }: ChatMessage) => (
  <article
    className={cx(
      "space-y-2 rounded-lg border p-2.5",
      role === "user" ? "ml-6 border-accent/30 bg-accent/10" : "bg-elevated",
    )}
  >
    <p className="wrap-anywhere select-text whitespace-pre-wrap text-xs leading-relaxed">{content}</p>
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
  const list = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (list.current && (messages.length > 0 || sending)) list.current.scrollTop = list.current.scrollHeight;
  }, [messages, sending]);

  return (
    <div ref={list} role="log" aria-busy={sending} className="min-h-0 grow basis-0 space-y-3 overflow-y-auto p-3">
      {messages.length === 0 && <Introduction />}
      {messages.map((message) => message.content && <Message key={message.id} {...message} />)}
      {sending && (
        <p className="flex items-center gap-2 text-muted text-xs">
          <LoaderCircle size={13} className="animate-spin text-violet" />
          正在分析并生成安全指令...
        </p>
      )}
    </div>
  );
}
