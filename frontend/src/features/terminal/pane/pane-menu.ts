import { ClipboardPaste, Copy, Download, Eraser, Lock, LockOpen, RotateCcw, Search, Sparkles } from "lucide-react";
import { appStore, type PaneLeaf } from "@/store";
import type { MenuItem } from "@/ui";
import { clearPaneScreen, copySelection, diagnosePane, resetPaneTerminal } from "../pane-actions";
import { exportPaneLog } from "../pane-log";
import { paneStreams } from "../pane-streams";
import { pasteFromClipboard } from "../paste";

export function paneMenu({ paneId, title }: PaneLeaf, openSearch: () => void): MenuItem[] {
  const { lockedPanes, togglePaneLock } = appStore.getState();
  const locked = lockedPanes[paneId];
  return [
    {
      label: "复制 (Ctrl+Shift+C)",
      icon: Copy,
      disabled: !paneStreams.get(paneId)?.term.hasSelection(),
      onSelect: () => copySelection(paneId, { notice: true }),
    },
    { label: "粘贴 (Ctrl+Shift+V)", icon: ClipboardPaste, onSelect: () => pasteFromClipboard(paneId) },
    { label: "搜索输出 (Ctrl+F)", icon: Search, onSelect: openSearch },
    { label: "AI 诊断当前输出 (Ctrl+I)", icon: Sparkles, onSelect: () => diagnosePane(paneId) },
    {
      label: locked ? "解除锁定 (Alt+L)" : "锁定输入 (Alt+L)",
      icon: locked ? LockOpen : Lock,
      onSelect: () => togglePaneLock(paneId),
    },
    { label: "导出日志 (.log)", icon: Download, onSelect: () => exportPaneLog(paneId, title) },
    "separator",
    { label: "清屏并清空缓冲", icon: Eraser, onSelect: () => clearPaneScreen(paneId) },
    { label: "重置终端", icon: RotateCcw, onSelect: () => resetPaneTerminal(paneId) },
  ];
}
