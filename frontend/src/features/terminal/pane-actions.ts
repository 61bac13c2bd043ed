import { toast } from "sonner";
import { backend } from "@/platform";
import { appStore } from "@/store";
import { copyWithToast, reportAs } from "@/ui";
import { normalizeEncoding } from "./output/encoding";
import { paneStreams, readTerminalTail } from "./pane-streams";

export const copyWithNotice = (text: string) => copyWithToast(text, "已复制选中文本");

/** The selected text, which is then no longer selected. */
function takeSelection(paneId: string): string {
  const term = paneStreams.get(paneId)?.term;
  const text = term?.getSelection() ?? "";
  term?.clearSelection();
  return text;
}

export function copySelection(paneId: string, { notice = false } = {}): void {
  const text = takeSelection(paneId);
  if (text) void (notice ? copyWithNotice(text) : backend.copyText(text).catch(reportAs("复制失败")));
}

export function clearPaneScreen(paneId: string): void {
  paneStreams.get(paneId)?.term.clear();
}

export function resetPaneTerminal(paneId: string): void {
  const stream = paneStreams.get(paneId);
  stream?.output.reset();
  stream?.term.reset();
  toast.info("已重置终端状态");
}

/** Applies to later output and later input alike. */
export function changePaneEncoding(paneId: string, label: string): void {
  const output = paneStreams.get(paneId)?.output;
  if (!output) return;
  output.encoding = normalizeEncoding(label);
  toast.info(`终端字符编码已切换为 ${output.encoding.toUpperCase()}`);
}

/** Asks the assistant about the selection, or without one about the recent output. */
export function diagnosePane(paneId: string): void {
  const selection = paneStreams.get(paneId)?.term.getSelection().trim();
  appStore.getState().openAiWithDraft({
    mode: "explain",
    prompt: selection
      ? "请解释这段选中的终端输出，并给出处理建议。"
      : "请分析最近终端输出里的异常或报错，给出排查与修复命令。",
    context: selection || readTerminalTail(paneId),
  });
}
