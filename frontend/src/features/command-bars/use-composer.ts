import { type KeyboardEvent, useState } from "react";
import { toast } from "sonner";
import { isComposing } from "@/lib/keyboard";
import { appStore, isTerminalTab, type SendScope, useStoreFields } from "@/store";
import { reportSending } from "../snippets/run-snippet";
import { splitLines, withEnterKeys } from "../terminal/paste";
import { findCompletions } from "./completion";
import { isDangerousCommand } from "./dangerous-command";

/** `historyCursor` is -1 while the history is not being browsed. */
const untouched = { text: "", historyCursor: -1, highlighted: 0, dismissed: false, confirming: false };

/** The compose bar's draft, with its completion, history browsing and sending. */
export function useComposer(scope: SendScope) {
  const { commandHistory, snippets } = useStoreFields("commandHistory", "snippets");
  const [draft, setDraft] = useState(untouched);
  const completions = draft.dismissed ? [] : findCompletions(draft.text, commandHistory, snippets);
  const highlighted = Math.min(draft.highlighted, completions.length - 1);

  const type = (text: string) => setDraft({ ...untouched, text });
  /** Puts in a finished command, for which no completions are offered. The history keeps line breaks as CR. */
  const fill = (text: string) => setDraft({ ...untouched, text: splitLines(text).join("\n"), dismissed: true });

  async function send(confirmed = false) {
    const { tabs, sendCommandToScope } = appStore.getState();
    if (!draft.text.trim()) return;
    if (!confirmed && scope === "all" && tabs.filter(isTerminalTab).length > 1 && isDangerousCommand(draft.text)) {
      toast.warning("检测到高危命令将广播到全部会话，请点击确认按钮继续");
      return setDraft({ ...draft, confirming: true, dismissed: true });
    }
    // Emptied at once, so that a second Enter cannot send it again; a failed write brings it back.
    setDraft(untouched);
    if (await reportSending(sendCommandToScope(withEnterKeys(draft.text), scope, true))) return;
    setDraft((current) => (current.text ? current : { ...draft, confirming: false }));
  }

  function browseHistory(step: number) {
    const historyCursor = Math.min(draft.historyCursor + step, commandHistory.length - 1);
    const text = splitLines(commandHistory[historyCursor] ?? "").join("\n");
    setDraft({ ...untouched, text, historyCursor, dismissed: draft.dismissed });
  }

  function completionKey(key: string) {
    const count = completions.length;
    if (count === 0) return undefined;
    if (key === "ArrowDown") return () => setDraft({ ...draft, highlighted: (highlighted + 1) % count });
    if (key === "ArrowUp") return () => setDraft({ ...draft, highlighted: (highlighted + count - 1) % count });
    if (key === "Tab") return () => fill(completions[highlighted].cmd);
    if (key === "Escape") return () => setDraft({ ...draft, dismissed: true });
    return undefined;
  }

  function editorKey({ key, ctrlKey, metaKey, shiftKey, altKey }: KeyboardEvent) {
    if (key === "Enter" && (ctrlKey || metaKey)) return send;
    if (draft.text.includes("\n")) return undefined;
    if (key === "Enter" && !shiftKey && !altKey) return send;
    if (key === "ArrowUp" && commandHistory.length > 0) return () => browseHistory(1);
    if (key === "ArrowDown" && draft.historyCursor >= 0) return () => browseHistory(-1);
    return undefined;
  }

  function onKeyDown(event: KeyboardEvent) {
    const action = isComposing(event.nativeEvent) ? undefined : (completionKey(event.key) ?? editorKey(event));
    if (!action) return;
    event.preventDefault();
    void action();
  }

  return {
    text: draft.text,
    confirming: draft.confirming && scope === "all",
    completions,
    highlighted,
    type,
    fill,
    send,
    withdraw: () => setDraft({ ...draft, confirming: false }),
    onKeyDown,
  };
}
