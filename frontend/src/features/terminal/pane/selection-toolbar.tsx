import { BookmarkPlus, Copy, Search, Sparkles } from "lucide-react";
import { type MouseEvent, useCallback, useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { clamp } from "@/lib/numbers";
import { appStore } from "@/store";
import { Button, IconButton, keepFocus } from "@/ui";
import { snippetDraft } from "../../snippets/snippet-model";
import { copyWithNotice } from "../pane-actions";
import { paneStreams } from "../pane-streams";
import { splitLines } from "../paste";

/** The terminal settles its selection just after the button is released. */
const settleMs = 15;

interface Offer {
  text: string;
  left: number;
  top: number;
}

export function useSelectionToolbar(paneId: string) {
  const [offered, setOffered] = useState<Offer | null>(null);
  const close = useCallback(() => setOffered(null), []);

  function offer({ button, clientX, clientY }: MouseEvent) {
    if (button !== 0 || !appStore.getState().settings.selectionToolbarEnabled) return;
    setTimeout(() => {
      const text = paneStreams.get(paneId)?.term.getSelection().trim() ?? "";
      const place = { left: clamp(clientX - 110, 8, window.innerWidth - 285), top: Math.max(46, clientY - 40) };
      setOffered(text.length >= 2 ? { text, ...place } : null);
    }, settleMs);
  }

  return { offered, offer, close };
}

interface SelectionToolbarProps extends Offer {
  onFind: (text: string) => void;
  onClose: () => void;
}

/** Floats over a selection without taking the focus, so that typing simply goes on. */
export function SelectionToolbar({ text, left, top, onFind, onClose }: SelectionToolbarProps) {
  const toolbar = useRef<HTMLDivElement>(null);
  const { openAiWithDraft, openSnippetModal } = appStore.getState();

  useEffect(() => {
    const listening = new AbortController();
    const closeFromOutside = ({ target }: Event) => toolbar.current?.contains(target as Node) || onClose();
    for (const type of ["mousedown", "keydown"]) {
      window.addEventListener(type, closeFromOutside, { capture: true, signal: listening.signal });
    }
    return () => listening.abort();
  }, [onClose]);

  const closing = (action: () => unknown) => () => {
    action();
    onClose();
  };
  const prompt = "请分析这段终端输出/日志，说明原因并给出建议排查或修复命令。";
  const draft = () => snippetDraft(text, { description: "来自终端选区收藏", tags: ["terminal"], favorite: false });

  return createPortal(
    <div
      ref={toolbar}
      role="toolbar"
      aria-label="选区操作"
      style={{ left, top }}
      onMouseDown={keepFocus}
      className="fixed z-40 flex items-center rounded-lg border border-strong bg-elevated p-0.5 shadow-popover"
    >
      <Button variant="ghost" size="sm" icon={Copy} onClick={closing(() => copyWithNotice(text))}>
        复制
      </Button>
      <Button
        variant="ghost"
        size="sm"
        icon={Sparkles}
        onClick={closing(() => openAiWithDraft({ mode: "explain", prompt, context: text }))}
      >
        AI 解释
      </Button>
      <Button variant="ghost" size="sm" icon={Search} onClick={closing(() => onFind(splitLines(text)[0].slice(0, 60)))}>
        查找
      </Button>
      <IconButton
        size="sm"
        icon={BookmarkPlus}
        label="保存为命令片段"
        onClick={closing(() => openSnippetModal(draft()))}
      />
    </div>,
    document.body,
  );
}
