import { toast } from "sonner";
import { backend } from "@/platform";
import { product } from "@/product";
import { reportAs, saveWithToast } from "@/ui";
import { type PaneStreamState, paneStreams, readTerminalLines } from "./pane-streams";

/** Switches the page's text capture at once, and the recording on disk after it. The capture works without the disk. */
export async function togglePaneAuditRecording(paneId: string, title: string): Promise<void> {
  const stream = paneStreams.get(paneId);
  if (!stream) return;
  const { output, term } = stream;
  if (output.audit.capturing) {
    output.audit.stop();
    await backend.stopPaneRecording(paneId).then((fileName) => {
      toast.success(fileName ? `录像已落盘保存 → recordings/${fileName}` : "已暂停会话审计日志录制");
    }, reportAs("文本审计日志已暂停，但磁盘录像保存失败"));
  } else {
    output.audit.start(output.encoding);
    await backend.startPaneRecording(paneId, title, term.cols, term.rows).then((fileName) => {
      toast.success(fileName ? `已开启会话审计录制（磁盘 .cast: ${fileName}）` : "已开启会话审计日志录制 (Rec)");
    }, reportAs("文本审计日志已开启，但磁盘录像启动失败"));
  }
}

function logText({ output, term }: PaneStreamState, now: Date): string {
  const audit = output.audit.text();
  if (audit.trim()) return audit;
  const lines = readTerminalLines(term);
  const heading = `=== ${product.name} Terminal Scrollback Export (${now.toISOString()}) ===`;
  return lines.length ? `${heading}\n${lines.join("\n")}\n` : "";
}

function logFileName(title: string, now: Date): string {
  const name = title.replace(/[^\w.-]+/g, "_") || "session";
  return `tessaron-${name}-${now.toISOString().replace(/[:.]/g, "-").slice(0, 19)}.log`;
}

/** Saves the audit text, or without one the terminal's buffer. */
export async function exportPaneLog(paneId: string, title: string): Promise<void> {
  const stream = paneStreams.get(paneId);
  const now = new Date();
  const text = stream && logText(stream, now);
  if (!text) {
    toast.info("当前终端缓冲与审计日志均为空");
    return;
  }
  await saveWithToast(text, {
    fileName: logFileName(title, now),
    filters: [{ name: "Session Log", extensions: ["log", "txt"] }],
    success: "已导出审计日志",
    failure: "导出日志失败",
  });
}
